// Drives one CFLVFile3 through a file the way a careful host would and a careless one
// might: open, the damaged stretches, every frame and every sound to the end, seeks inside
// and outside the streams, the unlocked reads, close. Every loop is capped by the file's size, so a reader
// that never reaches the end shows up as a capped loop, not as a hang.
#pragma once

#include <cstdint>
#include <string>

#include "TeloFLVFile3.h"

namespace telo::reliability {

struct ReadOutcome {
  HRESULT open = E_FAIL;
  int frames = 0;               // frames delivered (not null)
  int sounds = 0;               // sound objects delivered
  bool capped = false;          // a loop was still delivering when its cap ran out
  HRESULT unexpected = S_OK;    // the first result other than S_OK after the open
  const char* unexpectedIn = "";  // the call that gave it
  LONG statusAfterClose = -1;
  int damaged = 0;              // stretches told by ITeloFLVFileEx after the open
  bool damageMisplaced = false;  // one of them empty, out of the file, or not after the one before
};

// The results CFLVFile3's error table can give.
bool IsTableError(HRESULT hr);

// fileBytes bounds the loops: a file holds at most one tag per 15 bytes.
ReadOutcome ReadEverything(IFLVFile3& file, const std::string& path, uint64_t fileBytes);

}  // namespace telo::reliability

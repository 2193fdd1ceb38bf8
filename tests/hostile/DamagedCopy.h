// Damage as recordings and downloads suffer it, done to a copy of a real file at one tag:
// the damaged bytes, the stretch a reader should pass over, and where the tags after it
// went. Garbage goes in front of the tag and costs no tag; the other kinds cost that tag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostile/FlvBytes.h"

namespace telo::hostile {

enum class Damage {
  ZeroedHeader,     // 64 zero bytes from the tag's first byte on
  InsertedGarbage,  // 1500 random bytes before the tag
  LyingSize,        // the tag's size field says 0xFFFFF0
  CutInHalf,        // the second half of the tag's body and its previous-tag size missing
};

std::string NameOf(Damage damage);

struct DamagedCopy {
  Bytes bytes;
  uint64_t offset = 0;  // the stretch passed over
  uint64_t length = 0;
  bool tagLost = false;
  int64_t shift = 0;  // how far the tags after the stretch moved

  // Where a tag of the undamaged file lies in this copy.
  uint64_t Moved(uint64_t original) const {
    return original < offset ? original : static_cast<uint64_t>(static_cast<int64_t>(original) + shift);
  }
};

// Where each tag of a well-formed file starts, in order.
std::vector<uint64_t> TagOffsetsOf(const Bytes& file);

// `tag` counts in file order; a zeroed header needs a tag of at least 64 bytes.
DamagedCopy Damaged(const Bytes& file, Damage damage, size_t tag);

// The first video tag past the middle of the file that carries an inter frame of at least
// 64 bytes (an AVC-like coded frame for codec ids 7 and 12): damage there costs pictures
// up to the next key frame, not the stream.
size_t InterFrameNearMiddle(const Bytes& file);

}  // namespace telo::hostile

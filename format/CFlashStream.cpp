/*
 * Keeps the position, length and mode that the input and output streams share.
 */
#include "format/CFlashStream.h"

int FlvFieldWidth(int code) {
  switch (code) {
    case 0:
    case 1: return 1;
    case 2:
    case 3: return 2;
    case 4:
    case 5: return 3;
    case 6:
    case 7: return 4;
    case 8: return 8;
    default: return 0;
  }
}

CFlashStream::~CFlashStream() { Close(); }

void CFlashStream::Close() {
  if (Mode == 0) return;
  // Cleared before OnClose, so the base destructor's second Close returns at once.
  Mode = 0;
  Length = 0;
  Position = 0;
  OnClose();
}

// Only the position moves: reads and writes name their offset, so a seek costs no call.
bool CFlashStream::Seek(int64_t position) {
  if (position == Position) return true;
  // With Length 100, a seek to 150 lands on 100 and one to -5 on 0.
  int64_t target = position < 0 ? 0 : position;
  if (target > Length) target = Length;
  Position = target;
  return Mode != 0;
}

bool CFlashStream::SeekTo(uint32_t offset) {
  Seek(static_cast<int64_t>(offset));
  return true;
}

bool CFlashStream::Skip(int code) { return Seek(Position + FlvFieldWidth(code)); }

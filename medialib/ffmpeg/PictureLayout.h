// How the backend lays out the pictures it makes: I420 with tight planes, and the RGB
// codes bottom row first with rows packed or, under kDibRowsFlag, padded to four bytes.
#pragma once

#include "medialib/backend/Backend.h"

namespace telo::medialib {

inline constexpr int kMaxPictureSide = 16384;  // keeps every size product in range

inline int ChromaSide(int side) noexcept { return (side + 1) / 2; }

// Bytes per pixel of an RGB code, flag ignored; 0 for anything else.
int RgbPixelBytes(LONG colorSpace) noexcept;

// Bytes from one stored row to the next of an RGB picture laid out as ours are.
int RgbRowBytes(LONG colorSpace, int width) noexcept;

// Sets picture's code, size, planes and strides and sizes its bytes (which may throw).
// False for a code that is not one of I420, BGR24 and BGR32 (with or without the flag).
bool LayOut(LONG colorSpace, int width, int height, Picture* picture);

}  // namespace telo::medialib

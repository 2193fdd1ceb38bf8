// The bitmap headers and numbers the external codec hands Video for Windows codecs.
#pragma once

#include <cstdint>

#include "platform/win.h"

namespace telo::codec {

// Bytes of one row of a DIB, whose rows are padded to a multiple of four bytes.
DWORD DibRowBytes(LONG width, WORD bitCount) noexcept;

// The compressor's input: 24-bit rows packed, 3 x width bytes each.
BITMAPINFOHEADER PackedRgb24Header(LONG width, LONG height) noexcept;
// The decompressor's output, rows padded as a DIB's.
BITMAPINFOHEADER DibHeader(LONG width, LONG height, WORD bitCount) noexcept;
// The decompressor's input: frames of `fourcc`, announced at 24-bit size.
BITMAPINFOHEADER CompressedHeader(LONG width, LONG height, DWORD fourcc) noexcept;

// Bytes of a format: its header and colour table.
uint64_t FormatBytes(const BITMAPINFOHEADER& header) noexcept;

struct VfwRate {
  DWORD rate;
  DWORD scale;
};
// Frames per second in thousandths, the NTSC rates 29.97 and 23.976 as their exact fractions.
VfwRate RateOf(double framesPerSecond) noexcept;

// Whether frame `counter` of the object's life starts a key-frame interval (0: every frame).
bool IsKeyFrameNumber(int64_t counter, LONG interval) noexcept;

// Some MPEG-4 compressors answer a frame they dropped with the single byte 0x7F.
bool IsDropMarker(const BITMAPINFOHEADER& output, const BYTE* data) noexcept;

}  // namespace telo::codec

#include "codec/VfwFormats.h"

#include <cmath>

namespace telo::codec {
namespace {

constexpr DWORD FourccOf(const char (&text)[5]) noexcept {
  return mmioFOURCC(text[0], text[1], text[2], text[3]);
}

// Sizes wrap as the 32-bit header fields they go into do; huge frames are refused later,
// when no buffer of the size can be had.
DWORD Product(DWORD a, LONG b) noexcept { return a * static_cast<DWORD>(b); }

BITMAPINFOHEADER Header(LONG width, LONG height, WORD bitCount, DWORD compression, DWORD sizeImage) noexcept {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  header.biCompression = compression;
  header.biSizeImage = sizeImage;
  return header;
}

}  // namespace

DWORD DibRowBytes(LONG width, WORD bitCount) noexcept {
  return static_cast<DWORD>((static_cast<int64_t>(width) * bitCount + 31) / 32 * 4);
}

BITMAPINFOHEADER PackedRgb24Header(LONG width, LONG height) noexcept {
  return Header(width, height, 24, BI_RGB, Product(Product(3, width), height));
}

BITMAPINFOHEADER DibHeader(LONG width, LONG height, WORD bitCount) noexcept {
  return Header(width, height, bitCount, BI_RGB, Product(DibRowBytes(width, bitCount), height));
}

BITMAPINFOHEADER CompressedHeader(LONG width, LONG height, DWORD fourcc) noexcept {
  return Header(width, height, 24, fourcc, Product(Product(3, width), height));
}

uint64_t FormatBytes(const BITMAPINFOHEADER& header) noexcept {
  return uint64_t{header.biSize} + 4 * uint64_t{header.biClrUsed};
}

VfwRate RateOf(double framesPerSecond) noexcept {
  // The x87 unit would keep the product at extended precision, where 29.97 x 1000 stays
  // below 29970; the store rounds it to a double, the precision the rate is defined in.
  volatile double stored = framesPerSecond * 1000.0;
  const double thousandths = stored;
  // Truncated toward zero; what no DWORD holds counts as no rate.
  const DWORD rate = (thousandths >= 0.0 && thousandths < 4294967296.0) ? static_cast<DWORD>(thousandths) : 0;
  if (rate == 29970) return {30000, 1001};
  if (rate == 23976) return {24000, 1001};
  return {rate, 1000};
}

bool IsKeyFrameNumber(int64_t counter, LONG interval) noexcept {
  if (interval == 0) return true;
  const double intervals = static_cast<double>(counter) / static_cast<double>(interval);
  return intervals == std::floor(intervals);
}

bool IsDropMarker(const BITMAPINFOHEADER& output, const BYTE* data) noexcept {
  const DWORD c = output.biCompression;
  const bool mpeg4 = c == FourccOf("DX50") || c == FourccOf("dx50") || c == FourccOf("XVID") || c == FourccOf("xvid");
  return mpeg4 && output.biSizeImage == 1 && data && data[0] == 0x7F;
}

}  // namespace telo::codec

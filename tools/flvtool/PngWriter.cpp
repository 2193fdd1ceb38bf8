/*
 * Turns an RgbImage into a PNG in memory and writes it out through OutputFile. FilteredRows picks
 * a filter for each row, Deflated compresses the result as one block, and PutChunk frames it as
 * the single IDAT chunk between IHDR and IEND.
 */
#include "tools/flvtool/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

#include "tools/flvtool/OutputFile.h"

namespace telo::flvtool {
namespace {

// Also the distance from a byte to the same colour channel of the pixel on its left.
constexpr size_t kPixelBytes = 3;
constexpr int kFilterTypes = 5;  // none, sub, up, average, Paeth

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length counts the body alone, while the CRC covers type and body. The array's fifth
// character is the string's terminator and is not copied. An empty chunk such as IEND takes 12
// bytes.
void PutChunk(std::vector<uint8_t>& out, const char (&type)[5], const std::vector<uint8_t>& body) {
  PutBigEndian(out, static_cast<uint32_t>(body.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBigEndian(out, static_cast<uint32_t>(crc));
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. For 100, 50
// and 60 the estimate is 90, the distances are 10, 40 and 30, and a wins. Ties must go to a, then
// b, as decoders repeat the same choice.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row through filter `type` (the previous row is zeros above the first); one loop per
// type keeps the branch out of the byte loop.
void Filter(int type, const uint8_t* row, const uint8_t* above, size_t bytes, uint8_t* out) {
  const size_t lead = std::min(bytes, kPixelBytes);  // bytes with no left neighbour
  switch (type) {
    case 0:
      std::copy(row, row + bytes, out);
      return;
    case 1:
      // The missing left neighbour counts as zero, so the first pixel stays as it is.
      std::copy(row, row + lead, out);
      for (size_t i = lead; i < bytes; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - kPixelBytes]);
      return;
    case 2:
      for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
      return;
    case 3:
      for (size_t i = 0; i < lead; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i] / 2);
      for (size_t i = lead; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(row[i] - (row[i - kPixelBytes] + above[i]) / 2);
      return;
    default:
      // With left and upper left both zero, Paeth returns the byte above, so this is the same
      // result without the call.
      for (size_t i = 0; i < lead; ++i) out[i] = static_cast<uint8_t>(row[i] - above[i]);
      for (size_t i = lead; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(row[i] - Paeth(row[i - kPixelBytes], above[i], above[i - kPixelBytes]));
  }
}

// The rows as deflate gets them: each behind the filter whose output, read as signed
// bytes, sums smallest: libpng's choice for true colour.
std::vector<uint8_t> FilteredRows(const RgbImage& image) {
  const size_t rowBytes = static_cast<size_t>(image.Width()) * kPixelBytes;
  const std::vector<uint8_t> zeros(rowBytes, 0);
  std::vector<uint8_t> raw;
  raw.reserve((rowBytes + 1) * static_cast<size_t>(image.Height()));
  std::array<std::vector<uint8_t>, kFilterTypes> candidates;
  for (auto& candidate : candidates) candidate.resize(rowBytes);
  for (int y = 0; y < image.Height(); ++y) {
    const uint8_t* above = y > 0 ? image.Row(y - 1) : zeros.data();
    int best = 0;
    uint64_t bestCost = UINT64_MAX;
    for (int type = 0; type < kFilterTypes; ++type) {
      auto& out = candidates[static_cast<size_t>(type)];
      Filter(type, image.Row(y), above, rowBytes, out.data());
      uint64_t cost = 0;
      // Differences wrap modulo 256, so 255 stands for -1 and costs 1, not 255.
      for (uint8_t value : out) cost += static_cast<uint64_t>(std::abs(static_cast<int8_t>(value)));
      // Strictly smaller, so on a tie the lower filter number stays; an all-black row keeps filter
      // 0.
      if (cost < bestCost) {
        best = type;
        bestCost = cost;
      }
    }
    // Decoders read the filter number as the first byte of each row, hence the rowBytes + 1
    // reserved above.
    raw.push_back(static_cast<uint8_t>(best));
    raw.insert(raw.end(), candidates[static_cast<size_t>(best)].begin(), candidates[static_cast<size_t>(best)].end());
  }
  return raw;
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& raw) {
  // The worst-case output size, so the buffer cannot prove too small. compress2 replaces size with
  // the length really written, and the vector is cut to that.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw std::bad_alloc();  // zlib fails here only for want of memory
  out.resize(size);
  return out;
}

}  // namespace

std::vector<uint8_t> PngWriter::Encode(const RgbImage& image) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBigEndian(header, static_cast<uint32_t>(image.Width()));
  PutBigEndian(header, static_cast<uint32_t>(image.Height()));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, adaptive filtering, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", Deflated(FilteredRows(image)));
  PutChunk(png, "IEND", {});
  return png;
}

void PngWriter::Write(const RgbImage& image, const std::string& path) {
  OutputFile file(path);
  // If Encode throws, file is destroyed without Close and leaves nothing under path.
  file.Write(Encode(image));
  file.Close();
}

}  // namespace telo::flvtool

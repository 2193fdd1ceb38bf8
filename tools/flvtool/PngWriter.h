// Writes an RgbImage as a PNG file: rows filtered as PNG encoders filter true colour, then
// deflated by zlib (Debian's natively, libz-mingw-w64's static library on Windows, where
// no libpng exists).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/flvtool/RgbImage.h"

namespace telo::flvtool {

class PngWriter {
 public:
  // The whole file in memory.
  static std::vector<uint8_t> Encode(const RgbImage& image);
  // Throws ToolError (file error) when the file cannot be written; never leaves half a file.
  static void Write(const RgbImage& image, const std::string& path);
};

}  // namespace telo::flvtool

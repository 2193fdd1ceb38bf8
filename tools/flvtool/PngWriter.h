// Writes an RgbImage as a PNG file without zlib: the image data goes into "stored"
// (uncompressed) deflate blocks, which every PNG reader accepts.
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
  // Throws ToolError (file error) when the file cannot be written.
  static void Write(const RgbImage& image, const std::string& path);
};

}  // namespace telo::flvtool

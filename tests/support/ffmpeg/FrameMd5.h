// Pictures' checksums as `ffmpeg -f framemd5` writes them, for comparing our pictures with
// ffmpeg's (native only: the MD5 is libavutil's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace telo::test {

std::string Md5Hex(const uint8_t* bytes, size_t size);
inline std::string Md5Hex(const std::vector<uint8_t>& bytes) { return Md5Hex(bytes.data(), bytes.size()); }

// The checksums of a fixture's NAME.framemd5, in its order.
std::vector<std::string> FramemdSums(const std::string& name);

}  // namespace telo::test

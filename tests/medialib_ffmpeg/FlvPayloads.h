// The payloads of an FLV file's tags, header byte removed, as the component hands them on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace telo::test {

struct FlvPayloads {
  std::vector<std::vector<uint8_t>> video;
  std::vector<std::vector<uint8_t>> audio;
  std::vector<uint32_t> videoTimestamps;  // ms, the tags' own, one for each of `video`
};

FlvPayloads ReadPayloads(const std::string& path);

}  // namespace telo::test

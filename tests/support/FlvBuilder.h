// Small FLV files made in a test: the header, then tags each followed by its
// previous-tag size, with the audio, video and script bodies a test asks for.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace telo::test {

struct ScriptItem {
  std::string name;
  std::variant<double, bool, std::string> value;
};

struct AudioHeader {
  uint8_t soundFormat = 2;  // MP3
  uint8_t soundRate = 3;    // 44 kHz
  uint8_t soundSize = 1;    // 16-bit
  uint8_t soundType = 1;    // stereo
};

class FlvBuilder {
 public:
  FlvBuilder();

  FlvBuilder& Audio(uint32_t timestamp, const std::vector<uint8_t>& payload, AudioHeader header = {});
  FlvBuilder& Video(uint32_t timestamp, const std::vector<uint8_t>& payload, uint8_t frameType = 1,
                    uint8_t codecId = 2);
  // An onMetaData-style script tag: `name`, then an ECMA array of the items.
  FlvBuilder& Script(const std::vector<ScriptItem>& items, const std::string& name = "onMetaData");
  // Any tag: type, timestamp and body as given.
  FlvBuilder& Tag(uint8_t type, uint32_t timestamp, const std::vector<uint8_t>& body);

  const std::vector<uint8_t>& Bytes() const { return m_bytes; }
  // File offsets of the tags, in order.
  const std::vector<uint64_t>& TagOffsets() const { return m_offsets; }

 private:
  std::vector<uint8_t> m_bytes;
  std::vector<uint64_t> m_offsets;
};

// The 11-byte header of a tag with a body of `dataSize` bytes.
std::vector<uint8_t> TagHeader(uint8_t type, uint32_t dataSize, uint32_t timestamp);

// One MPEG-1 Layer III frame with a valid header, 128 kbit/s, no padding, zero bytes
// after the header: at 48 kHz it plays 24 ms exactly (384 bytes).
std::vector<uint8_t> Mp3Frame48k();

// Recognisable payload bytes: `length` bytes starting at `seed` and counting up.
std::vector<uint8_t> Pattern(size_t length, uint8_t seed);

}  // namespace telo::test

// Builds FLV files byte by byte for tests that need files no encoder would write: tags that
// lie about their size, script data nested or counted past reason, hand-set timestamps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace telo::hostile {

using Bytes = std::vector<uint8_t>;

// One tag as it lies in a file, without its previous-tag size.
struct FlvTag {
  uint8_t type = 0;
  uint32_t timestamp = 0;  // the extended byte as bits 24-31
  Bytes body;
};

class FlvBytes {
 public:
  static constexpr uint8_t kAudioFlag = 4;
  static constexpr uint8_t kVideoFlag = 1;

  // The 9-byte header and the previous-tag size 0 in front of the first tag.
  explicit FlvBytes(uint8_t flags = kAudioFlag | kVideoFlag);

  // A tag whose DataSize is its body's size, then its previous-tag size.
  FlvBytes& Tag(const FlvTag& tag);
  FlvBytes& Tag(uint8_t type, uint32_t timestamp, const Bytes& body) { return Tag(FlvTag{type, timestamp, body}); }
  FlvBytes& Tags(const std::vector<FlvTag>& tags);
  // A tag header declaring dataSize whatever follows; only body follows it.
  FlvBytes& TagHeader(uint8_t type, uint32_t timestamp, uint32_t dataSize, const Bytes& body = {});
  FlvBytes& Raw(const Bytes& bytes);

  const Bytes& Get() const { return m_bytes; }

 private:
  Bytes m_bytes;
};

// The tags of a well-formed file, in order; stops at the first tag that does not fit.
std::vector<FlvTag> ParseTags(const Bytes& file);

// Tag bodies.
Bytes AudioBody(uint8_t headerByte, const Bytes& payload);
Bytes VideoBody(uint8_t frameType, uint8_t codecId, const Bytes& payload);
// A whole MPEG audio frame: the header and zero bytes up to the length it declares.
Bytes Mp3Frame(uint32_t header);
Bytes ScriptBody(const std::string& name, const Bytes& value);

// AMF0 values, big-endian.
namespace amf {
Bytes Number(double value);
Bytes String(const std::string& text);
// A string whose length field says declared, followed by text only.
Bytes LyingString(uint16_t declared, const std::string& text);
Bytes LyingLongString(uint32_t declared, const std::string& text);
Bytes EntryName(const std::string& name);  // the 16-bit-length name of an array or object entry
// An ECMA array whose count field says count, followed by the entries given.
Bytes EcmaArray(uint32_t count, const Bytes& entries);
Bytes StrictArray(uint32_t count, const Bytes& elements);
// Arrays and objects inside one another, depth levels deep, around one number.
Bytes Nested(int depth);
}  // namespace amf

void AppendBigEndian(Bytes& out, uint64_t value, int bytes);
Bytes Concat(std::initializer_list<Bytes> parts);

}  // namespace telo::hostile

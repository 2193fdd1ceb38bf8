/*
 * Assembles FLV files, tag bodies and AMF0 values as plain byte vectors, and splits a file back
 * into tags. The builder appends in call order and checks nothing, so sizes that do not match
 * their content go in as given. Bodies and script values are made by free functions whose results
 * can be joined or passed on as a tag's body.
 */
#include "hostile/FlvBytes.h"

#include <cstring>

namespace telo::hostile {

// Only the lowest `bytes` bytes are kept, highest first: value 9 in 4 bytes gives 00 00 00 09.
void AppendBigEndian(Bytes& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

FlvBytes::FlvBytes(uint8_t flags) : m_bytes{'F', 'L', 'V', 1, flags} {
  AppendBigEndian(m_bytes, 9, 4);
  AppendBigEndian(m_bytes, 0, 4);
}

// The timestamp's low 24 bits come first and its top byte after them, so 0x01020304 is stored as
// 02 03 04 01. No previous-tag size is added here; Tag appends it.
FlvBytes& FlvBytes::TagHeader(uint8_t type, uint32_t timestamp, uint32_t dataSize, const Bytes& body) {
  m_bytes.push_back(type);
  AppendBigEndian(m_bytes, dataSize & 0xFFFFFF, 3);
  AppendBigEndian(m_bytes, timestamp & 0xFFFFFF, 3);
  m_bytes.push_back(static_cast<uint8_t>(timestamp >> 24));
  AppendBigEndian(m_bytes, 0, 3);
  return Raw(body);
}

FlvBytes& FlvBytes::Tag(const FlvTag& tag) {
  TagHeader(tag.type, tag.timestamp, static_cast<uint32_t>(tag.body.size()), tag.body);
  AppendBigEndian(m_bytes, 11 + tag.body.size(), 4);
  return *this;
}

FlvBytes& FlvBytes::Tags(const std::vector<FlvTag>& tags) {
  for (const FlvTag& tag : tags) Tag(tag);
  return *this;
}

FlvBytes& FlvBytes::Raw(const Bytes& bytes) {
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
  return *this;
}

namespace {
uint32_t BigEndianAt(const Bytes& bytes, size_t offset, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[offset + static_cast<size_t>(i)];
  return value;
}
}  // namespace

// The loop needs 15 bytes for a tag header and trailing size before it reads the size field, then
// compares the body with what remains. The previous-tag size is stepped over without being
// checked.
std::vector<FlvTag> ParseTags(const Bytes& file) {
  std::vector<FlvTag> tags;
  size_t at = 13;
  while (file.size() >= at && file.size() - at >= 15) {
    const uint32_t size = BigEndianAt(file, at + 1, 3);
    if (file.size() - at - 15 < size) break;
    FlvTag tag;
    tag.type = file[at];
    tag.timestamp = BigEndianAt(file, at + 4, 3) | uint32_t{file[at + 7]} << 24;
    tag.body.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 11),
                    file.begin() + static_cast<std::ptrdiff_t>(at + 11 + size));
    tags.push_back(std::move(tag));
    at += 15 + size;
  }
  return tags;
}

Bytes AudioBody(uint8_t headerByte, const Bytes& payload) { return Concat({{headerByte}, payload}); }

// The two values share one byte: frame type 2 and codec 7 give 0x27. A codec id above 15 would
// spill into the frame type.
Bytes VideoBody(uint8_t frameType, uint8_t codecId, const Bytes& payload) {
  return Concat({{static_cast<uint8_t>(frameType << 4 | codecId)}, payload});
}

// Layer III lengths, as the scanner measures them; enough for the headers the tests use.
Bytes Mp3Frame(uint32_t header) {
  // For 0xFFFB9000 the version bits are 3, the rate index 9 (128) and the sample rate 44100, so
  // the length is 128 * 1000 * 144 / 44100 = 417. Other versions halve that, and bit 9 adds one
  // byte. Headers must use nonzero entries of both tables, as the rate is a divisor and the frame
  // has to hold the four header bytes.
  static constexpr int kMpeg1Rates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static constexpr int kMpeg2Rates[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  static constexpr int kSampleRates[4][3] = {
      {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
  const uint32_t version = header >> 19 & 3;
  const uint32_t rateIndex = header >> 12 & 15;
  const int sampleRate = kSampleRates[version][header >> 10 & 3];
  const int kbits = version == 3 ? kMpeg1Rates[rateIndex] : kMpeg2Rates[rateIndex];
  size_t length = static_cast<size_t>(kbits) * 1000 * 144 / static_cast<size_t>(sampleRate);
  if (version != 3) length /= 2;
  length += header >> 9 & 1;
  Bytes frame(length, 0);
  for (int i = 0; i < 4; ++i) frame[static_cast<size_t>(i)] = static_cast<uint8_t>(header >> (24 - 8 * i));
  return frame;
}

Bytes ScriptBody(const std::string& name, const Bytes& value) { return Concat({amf::String(name), value}); }

namespace amf {

// Copies the bits of the double instead of converting its value, so 1.0 becomes the marker 0, then
// 3F F0 and six zeros.
Bytes Number(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  Bytes out{0};
  AppendBigEndian(out, bits, 8);
  return out;
}

Bytes LyingString(uint16_t declared, const std::string& text) {
  Bytes out{2};
  AppendBigEndian(out, declared, 2);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

Bytes String(const std::string& text) { return LyingString(static_cast<uint16_t>(text.size()), text); }

Bytes LyingLongString(uint32_t declared, const std::string& text) {
  Bytes out{12};
  AppendBigEndian(out, declared, 4);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// Has no type marker in front, unlike String, because entry names are stored bare.
Bytes EntryName(const std::string& name) {
  Bytes out;
  AppendBigEndian(out, name.size(), 2);
  out.insert(out.end(), name.begin(), name.end());
  return out;
}

Bytes EcmaArray(uint32_t count, const Bytes& entries) {
  Bytes out{8};
  AppendBigEndian(out, count, 4);
  out.insert(out.end(), entries.begin(), entries.end());
  return out;
}

Bytes StrictArray(uint32_t count, const Bytes& elements) {
  Bytes out{10};
  AppendBigEndian(out, count, 4);
  out.insert(out.end(), elements.begin(), elements.end());
  return out;
}

// Built as all openings, the number, then all closings, so that depth costs linear time.
// The levels cycle through ECMA array, object and strict array, reaching each reader.
Bytes Nested(int depth) {
  // Only objects add closing bytes. Depth 2 gives the array opening, the object opening, the
  // number and then 00 00 09; depth 0 is the number alone.
  Bytes out;
  Bytes closings;
  for (int level = 0; level < depth; ++level) {
    switch (level % 3) {
      case 0: out.insert(out.end(), {8, 0, 0, 0, 1, 0, 1, 'e'}); break;
      case 1:
        out.insert(out.end(), {3, 0, 1, 'o'});
        closings.insert(closings.end(), {9, 0, 0});  // reversed below: 00 00 09
        break;
      default: out.insert(out.end(), {10, 0, 0, 0, 1}); break;
    }
  }
  const Bytes number = Number(1.0);
  out.insert(out.end(), number.begin(), number.end());
  out.insert(out.end(), closings.rbegin(), closings.rend());
  return out;
}

}  // namespace amf

}  // namespace telo::hostile

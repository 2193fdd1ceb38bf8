/*
 * Assembles FLV bytes in memory by appending, so a file is valid to read after any call. Audio,
 * Video and Script each build a body and hand it to Tag, which records the offset, writes the
 * header and body, and closes with the previous-tag size. Script bodies are written as AMF0
 * values. Nothing is reordered or checked, so tests can also build odd files.
 */
#include "support/FlvBuilder.h"

#include <cstring>

namespace telo::test {

namespace {

// Big-endian, as FLV and AMF0 store numbers: the value 0x1234 in 3 bytes becomes 00 12 34.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The length prefix has 2 bytes, so text must stay within 65535 bytes.
void PutString(std::vector<uint8_t>& out, const std::string& text) {
  Put(out, text.size(), 2);
  out.insert(out.end(), text.begin(), text.end());
}

void PutValue(std::vector<uint8_t>& out, const std::variant<double, bool, std::string>& value) {
  if (const double* number = std::get_if<double>(&value)) {
    out.push_back(0x00);
    // The double's bit pattern is copied to an integer so that Put can write it high byte first on
    // any host byte order.
    uint64_t bits = 0;
    std::memcpy(&bits, number, sizeof bits);
    Put(out, bits, 8);
  } else if (const bool* flag = std::get_if<bool>(&value)) {
    out.push_back(0x01);
    out.push_back(*flag ? 1 : 0);
  } else {
    out.push_back(0x02);
    PutString(out, std::get<std::string>(value));
  }
}

}  // namespace

FlvBuilder::FlvBuilder() {
  // The flags byte 0x05 announces both audio and video, whichever tags follow; 9 is the header's
  // own length.
  m_bytes = {'F', 'L', 'V', 1, 0x05, 0, 0, 0, 9};
  Put(m_bytes, 0, 4);
}

std::vector<uint8_t> TagHeader(uint8_t type, uint32_t dataSize, uint32_t timestamp) {
  std::vector<uint8_t> header;
  header.push_back(type);
  Put(header, dataSize, 3);
  Put(header, timestamp & 0xFFFFFF, 3);
  // The top 8 bits of the timestamp follow the low 24: 0x01234567 is stored as 23 45 67 01.
  header.push_back(static_cast<uint8_t>(timestamp >> 24));
  Put(header, 0, 3);
  return header;
}

FlvBuilder& FlvBuilder::Tag(uint8_t type, uint32_t timestamp, const std::vector<uint8_t>& body) {
  m_offsets.push_back(m_bytes.size());
  const std::vector<uint8_t> header = TagHeader(type, static_cast<uint32_t>(body.size()), timestamp);
  m_bytes.insert(m_bytes.end(), header.begin(), header.end());
  m_bytes.insert(m_bytes.end(), body.begin(), body.end());
  // The previous-tag size covers the 11-byte header and the body but not itself: a 10-byte body
  // gives 21.
  Put(m_bytes, header.size() + body.size(), 4);
  return *this;
}

FlvBuilder& FlvBuilder::Audio(uint32_t timestamp, const std::vector<uint8_t>& payload, AudioHeader h) {
  std::vector<uint8_t> body;
  // The default header packs to 0x2F: 2 in the high four bits, then 3, 1 and 1.
  body.push_back(static_cast<uint8_t>(h.soundFormat << 4 | (h.soundRate & 3) << 2 | (h.soundSize & 1) << 1 |
                                      (h.soundType & 1)));
  body.insert(body.end(), payload.begin(), payload.end());
  return Tag(8, timestamp, body);
}

FlvBuilder& FlvBuilder::Video(uint32_t timestamp, const std::vector<uint8_t>& payload, uint8_t frameType,
                              uint8_t codecId) {
  std::vector<uint8_t> body;
  body.push_back(static_cast<uint8_t>(frameType << 4 | (codecId & 0xF)));
  body.insert(body.end(), payload.begin(), payload.end());
  return Tag(9, timestamp, body);
}

FlvBuilder& FlvBuilder::Script(const std::vector<ScriptItem>& items, const std::string& name) {
  std::vector<uint8_t> body;
  body.push_back(0x02);
  PutString(body, name);
  body.push_back(0x08);
  Put(body, items.size(), 4);
  for (const ScriptItem& item : items) {
    PutString(body, item.name);
    PutValue(body, item.value);
  }
  // An empty name and the object-end marker 9 close the array, even though its count was already
  // given.
  Put(body, 0x000009, 3);
  return Tag(18, 0, body);
}

std::vector<uint8_t> Mp3Frame48k() {
  std::vector<uint8_t> frame(144 * 128000 / 48000, 0);
  frame[0] = 0xFF;
  frame[1] = 0xFB;  // MPEG-1 Layer III, no CRC
  frame[2] = 0x94;  // 128 kbit/s, 48 kHz, no padding
  frame[3] = 0xC0;  // mono
  return frame;
}

std::vector<uint8_t> Pattern(size_t length, uint8_t seed) {
  std::vector<uint8_t> bytes(length);
  // The cast wraps past 255: seed 254 gives 254, 255, 0, 1.
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(seed + i);
  return bytes;
}

}  // namespace telo::test

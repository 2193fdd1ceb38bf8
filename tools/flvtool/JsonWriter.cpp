/*
 * Builds JSON text by appending, with two pieces of state guarding the order of calls. m_first is
 * a stack with one entry per open object, telling Key whether a comma is due, and m_afterKey says
 * that a key is waiting for its value. Each value passes through BeforeValue, and misuse throws
 * std::logic_error. All strings go through Quoted as UTF-16 units.
 */
#include "tools/flvtool/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace telo::flvtool {
namespace {

// Malformed sequences become U+FFFD rather than failing the whole document.
std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // The lead byte's high bits give the number of continuation bytes: 0xE2 >> 4 is 14, so two
    // follow. -1 marks a byte that cannot start a sequence.
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    uint32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
    // Makes sure the whole sequence lies within the text before the loop reads it.
    bool valid = extra >= 0 && static_cast<size_t>(extra) < text.size() - i;
    for (int k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      valid = (next >> 6) == 2;
      code = (code << 6) | (next & 0x3F);
    }
    if (!valid || code > 0x10FFFF) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so a good character after a broken lead survives: 0xC3 followed
      // by 'A' gives U+FFFD and then 'A'.
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (code >= 0x10000) {
      // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which splits into 0xD83D
      // and 0xDE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
  }
  return out;
}

}  // namespace

// Allows a value right after a key, using that key up, or as the very first thing written.
void JsonWriter::BeforeValue() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (!m_first.empty()) throw std::logic_error("JSON value inside an object without a key");
  if (!m_text.empty()) throw std::logic_error("a second JSON value at the top level");
}

void JsonWriter::BeginObject() {
  BeforeValue();
  m_text += '{';
  // Pushed as true so that the first key in this object gets no comma.
  m_first.push_back(true);
}

void JsonWriter::EndObject() {
  // Also refuses to close while a key still lacks its value.
  if (m_first.empty() || m_afterKey) throw std::logic_error("unbalanced JSON object");
  m_first.pop_back();
  m_text += '}';
}

void JsonWriter::Key(const std::string& name) {
  const std::u16string units = Utf8ToUtf16(name);
  // Converted so that both overloads share the comma and state handling below.
  Key(OleString(units.begin(), units.end()));
}

void JsonWriter::Key(const OleString& name) {
  if (m_first.empty() || m_afterKey) throw std::logic_error("JSON key outside an object");
  if (!m_first.back()) m_text += ',';
  m_first.back() = false;
  Quoted(std::u16string(name.begin(), name.end()));
  m_text += ':';
  m_afterKey = true;
}

void JsonWriter::String(const std::string& text) {
  BeforeValue();
  Quoted(Utf8ToUtf16(text));
}

void JsonWriter::Quoted(const std::u16string& units) {
  static const char kHex[] = "0123456789abcdef";
  m_text += '"';
  for (char16_t c : units) {
    switch (c) {
      case u'"':
        m_text += "\\\"";
        break;
      case u'\\':
        m_text += "\\\\";
        break;
      case u'\b':
        m_text += "\\b";
        break;
      case u'\f':
        m_text += "\\f";
        break;
      case u'\n':
        m_text += "\\n";
        break;
      case u'\r':
        m_text += "\\r";
        break;
      case u'\t':
        m_text += "\\t";
        break;
      default:
        if (c >= 0x20 && c < 0x7F) {
          m_text += static_cast<char>(c);
        } else {
          m_text += "\\u";
          for (int shift = 12; shift >= 0; shift -= 4) m_text += kHex[(c >> shift) & 15];
        }
    }
  }
  m_text += '"';
}

void JsonWriter::Number(double value) {
  // JSON has no infinity or NaN. This comes before BeforeValue because Null calls it itself, and a
  // second call would throw.
  if (!std::isfinite(value)) return Null();
  BeforeValue();
  // Plain decimals where they stay short ("800000", not "8e+05"); exponents beyond.
  const double magnitude = std::fabs(value);
  const bool plain = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
  char buffer[64];
  // Without a precision, to_chars writes the shortest digits that read back as the same double; in
  // the plain range 64 characters are ample.
  const auto result = plain ? std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed)
                            : std::to_chars(buffer, buffer + sizeof(buffer), value);
  m_text.append(buffer, result.ptr);
}

void JsonWriter::Integer(int64_t value) {
  BeforeValue();
  m_text += std::to_string(value);
}

void JsonWriter::Boolean(bool value) {
  BeforeValue();
  m_text += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  m_text += "null";
}

void JsonWriter::StringField(const std::string& key, const std::string& value) {
  Key(key);
  String(value);
}

void JsonWriter::IntegerField(const std::string& key, int64_t value) {
  Key(key);
  Integer(value);
}

void JsonWriter::NumberField(const std::string& key, double value) {
  Key(key);
  Number(value);
}

}  // namespace telo::flvtool

// Builds one JSON text: objects, keys and scalars in order, commas placed by the writer.
// Output is pure ASCII: other characters are written as \u escapes of their UTF-16 units.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace telo::flvtool {

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void Key(const std::string& name);
  void Key(const OleString& name);
  void String(const std::string& text);  // UTF-8
  void Number(double value);             // not finite: null
  void Integer(int64_t value);
  void Boolean(bool value);
  void Null();
  // Key and value in one call.
  void StringField(const std::string& key, const std::string& value);
  void IntegerField(const std::string& key, int64_t value);
  void NumberField(const std::string& key, double value);

  const std::string& Text() const noexcept { return m_text; }

 private:
  void BeforeValue();
  void Quoted(const std::u16string& units);

  std::string m_text;
  std::vector<bool> m_first;  // per open object: no member written yet
  bool m_afterKey = false;
};

}  // namespace telo::flvtool

// The named top-level value of a script-data tag body.
#pragma once

#include <memory>

#include "format/ScriptDataValue.h"

class CFlashInputStream;
class CFlashOutputStream;

class ScriptDataObject {
 public:
  ScriptDataObject() = default;
  ScriptDataObject(ScriptDataObject&&) noexcept = default;
  ScriptDataObject& operator=(ScriptDataObject&&) noexcept = default;
  virtual ~ScriptDataObject();

  // Skips the name's type marker, then reads the name and the value.
  bool Read(ScriptDataReader& reader);
  // A whole tag body of `size` bytes from the stream's position: nothing past it is read,
  // and on success the stream stands right after it. False when the name or the value
  // does not read, or memory runs out.
  bool ReadBody(CFlashInputStream& stream, int32_t size);
  // The body as a tag carries it: the name's string marker, the name, the value.
  bool Write(CFlashOutputStream& stream) const;
  int64_t GetSize() const { return 1 + Name.GetSize() + (Value ? Value->GetSize() : 1); }

  ScriptDataString Name;
  std::unique_ptr<ScriptDataValue> Value;  // created by Read when absent
};

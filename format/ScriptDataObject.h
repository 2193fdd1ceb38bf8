// The named top-level value of a script-data tag body.
#pragma once

#include <memory>

#include "format/ScriptDataValue.h"

class ScriptDataObject {
 public:
  ScriptDataObject() = default;
  ScriptDataObject(ScriptDataObject&&) noexcept = default;
  ScriptDataObject& operator=(ScriptDataObject&&) noexcept = default;
  virtual ~ScriptDataObject();

  // Skips the name's type marker, then reads the name and the value.
  bool Read(ScriptDataReader& reader);

  ScriptDataString Name;
  std::unique_ptr<ScriptDataValue> Value;  // created by Read when absent
};

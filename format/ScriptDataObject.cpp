#include "format/ScriptDataObject.h"

ScriptDataObject::~ScriptDataObject() = default;

bool ScriptDataObject::Read(ScriptDataReader& reader) {
  if (!Value) Value = std::make_unique<ScriptDataValue>();
  // The marker is always 2 in practice; whatever it holds, a string name follows.
  if (!reader.Skip(FLV_UI8)) return false;
  Name.IsLong = 0;
  return Name.Read(reader) && Value->Read(reader);
}

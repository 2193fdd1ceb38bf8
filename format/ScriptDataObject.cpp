#include "format/ScriptDataObject.h"

#include <new>

#include "format/CFlashInputStream.h"
#include "format/CFlashOutputStream.h"
#include "platform/HResult.h"

ScriptDataObject::~ScriptDataObject() = default;

bool ScriptDataObject::Read(ScriptDataReader& reader) {
  if (!Value) Value = std::make_unique<ScriptDataValue>();
  // The marker is always 2 in practice; whatever it holds, a string name follows.
  if (!reader.Skip(FLV_UI8)) return false;
  Name.IsLong = 0;
  return Name.Read(reader) && Value->Read(reader);
}

bool ScriptDataObject::ReadBody(CFlashInputStream& stream, int32_t size) {
  const int64_t start = stream.Position;
  try {
    ScriptDataReader reader(stream, start + size);
    if (!Read(reader)) return false;
  } catch (const telo::HResultError& e) {
    if (e.Code() != E_OUTOFMEMORY) throw;
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Whatever the parse consumed or left, the next tag starts right after this body.
  stream.Seek(start + size);
  return true;
}

bool ScriptDataObject::Write(CFlashOutputStream& stream) const {
  stream.WriteField(static_cast<uint8_t>(AMF_STRING), FLV_UI8, 0);
  Name.Write(stream);
  if (Value) return Value->Write(stream);
  return ScriptDataValue().Write(stream);
}

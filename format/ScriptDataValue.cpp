/*
 * Reads, writes and measures one tagged AMF0 value, recursing through Members for arrays and
 * objects. A one-byte type code picks the payload, and the switches over it in ReadPayload, Write
 * and GetSize have to agree byte for byte. Reading is lenient about containers: one that breaks
 * off keeps its complete entries and still succeeds, while a number, reference or date cut short
 * fails. Reading appends to Members without clearing them, so the container readers fill a fresh
 * entry each time.
 */
#include "format/ScriptDataValue.h"

#include <utility>

#include "format/CFlashOutputStream.h"

// Defaulted here and not in the class: the vector of ScriptDataVariable needs the complete type to
// copy or destroy its elements, and the header defines that type only after this class.
ScriptDataValue::ScriptDataValue() = default;
ScriptDataValue::ScriptDataValue(const ScriptDataValue&) = default;
ScriptDataValue& ScriptDataValue::operator=(const ScriptDataValue&) = default;
ScriptDataValue::ScriptDataValue(ScriptDataValue&&) noexcept = default;
ScriptDataValue& ScriptDataValue::operator=(ScriptDataValue&&) noexcept = default;
ScriptDataValue::~ScriptDataValue() = default;

// Type changes whatever it was before, so an object that gains an entry this way is written with a
// count from then on.
void ScriptDataValue::AddMember(ScriptDataVariable variable) {
  Members.push_back(std::move(variable));
  Type = AMF_ECMA_ARRAY;
}

bool ScriptDataValue::Read(ScriptDataReader& reader) {
  // Held until the return, so the levels of all enclosing values are still in place while a nested
  // entry is read. The check comes before any byte is taken.
  const ScriptDataReader::Level level(reader);
  if (level.TooDeep()) return false;
  uint8_t type = 0;
  if (!reader.ReadByte(type)) return false;
  Type = type;
  return ReadPayload(reader);
}

bool ScriptDataValue::ReadPayload(ScriptDataReader& reader) {
  switch (Type) {
    case AMF_NUMBER: return reader.ReadDouble(Number);
    case AMF_BOOLEAN: {
      bool value = false;
      const bool ok = reader.ReadBoolean(value);
      // Stored as 0 or 1 whatever byte the file had, and Write puts out that form.
      Boolean = value ? 1 : 0;
      return ok;
    }
    case AMF_STRING:
    case AMF_MOVIECLIP:
    // The flag goes first because a long string has a 32-bit length in AMF0 and the other two a
    // 16-bit one.
    case AMF_LONG_STRING: String.IsLong = Type == AMF_LONG_STRING ? 1 : 0; return String.Read(reader);
    case AMF_OBJECT: return ReadObject(reader);
    case AMF_REFERENCE: {
      uint32_t index = 0;
      const bool ok = reader.ReadUnsigned(index, FLV_UI16);
      Reference = static_cast<uint16_t>(index);
      return ok;
    }
    case AMF_ECMA_ARRAY: return ReadEcmaArray(reader);
    case AMF_STRICT_ARRAY: return ReadStrictArray(reader);
    case AMF_DATE: return ReadDate(reader);
    default: return true;  // null, undefined, object end and unknown codes carry nothing
  }
}

// A failing entry ends the array, which keeps what came before it. Every pass either
// consumes bytes or stops, so a huge count from the file costs only the bytes present.
bool ScriptDataValue::ReadEcmaArray(ScriptDataReader& reader) {
  uint32_t count = 0;
  if (!reader.ReadUnsigned(count, FLV_UI32)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // The marker wins over the count: a count of 10 followed by two entries and the marker gives
    // two members.
    if (reader.TryEndMarker()) return true;
    ScriptDataVariable entry;
    if (!entry.Read(reader)) return true;
    Members.push_back(std::move(entry));
  }
  // Most writers close an ECMA array like an object even though its count says where it ends.
  reader.TryEndMarker();
  return true;
}

bool ScriptDataValue::ReadStrictArray(ScriptDataReader& reader) {
  uint32_t count = 0;
  if (!reader.ReadUnsigned(count, FLV_UI32)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    ScriptDataVariable element;
    // Elements have no name in the stream, so only Value is read and Name stays as constructed. No
    // end marker is looked for either, as this kind has none.
    if (!element.Value.Read(reader)) break;
    Members.push_back(std::move(element));
  }
  return true;
}

// Members run to the end marker; an object cut off before it keeps what was read.
bool ScriptDataValue::ReadObject(ScriptDataReader& reader) {
  // Tested before each member because the marker begins like one with an empty name: 00 00, then
  // 09 where the value's type would stand.
  while (!reader.TryEndMarker()) {
    ScriptDataVariable member;
    if (!member.Read(reader)) break;
    Members.push_back(std::move(member));
  }
  return true;
}

bool ScriptDataValue::ReadDate(ScriptDataReader& reader) {
  uint32_t zone = 0;
  if (!reader.ReadDouble(Number) || !reader.ReadUnsigned(zone, FLV_UI16)) return false;
  // The zone is signed but read as unsigned: 0xFFC4 arrives as 65476 and becomes -60.
  TimeZone = static_cast<int16_t>(zone);
  return true;
}

// Each writer reports the status of its last write.
bool ScriptDataValue::Write(CFlashOutputStream& stream) const {
  const bool typeWritten = stream.WriteField(static_cast<uint8_t>(Type), FLV_UI8, 0);
  switch (Type) {
    case AMF_NUMBER: return stream.WriteField(Number, FLV_DOUBLE, 1);
    case AMF_BOOLEAN: return stream.WriteField(Boolean, FLV_UI8, 0);
    case AMF_STRING:
    case AMF_MOVIECLIP:
    case AMF_LONG_STRING: return String.Write(stream);
    case AMF_OBJECT: return WriteObject(stream);
    case AMF_REFERENCE: return stream.WriteField(static_cast<uint32_t>(Reference), FLV_UI16, 0);
    case AMF_ECMA_ARRAY:
    case AMF_STRICT_ARRAY: return WriteArray(stream);
    case AMF_DATE:
      stream.WriteField(Number, FLV_DOUBLE, 1);
      return stream.WriteField(static_cast<int32_t>(TimeZone), FLV_UI16, 0);
    default: return typeWritten;
  }
}

bool ScriptDataValue::WriteObject(CFlashOutputStream& stream) const {
  WriteEntries(stream, true);
  stream.WriteField(0, FLV_UI16, 0);
  return stream.WriteField(static_cast<uint8_t>(AMF_OBJECT_END), FLV_UI8, 0);
}

// An ECMA array ends with the object-end marker, as the format asks and every reader
// expects; a strict array has none.
bool ScriptDataValue::WriteArray(CFlashOutputStream& stream) const {
  // The count comes from Members and not from the file: an array that announced 10 entries but
  // held two is written with 2.
  bool ok = stream.WriteField(static_cast<uint32_t>(Members.size()), FLV_UI32, 0);
  if (!Members.empty()) ok = WriteEntries(stream, Type == AMF_ECMA_ARRAY) && ok;
  if (Type != AMF_ECMA_ARRAY) return ok;
  stream.WriteField(0, FLV_UI16, 0);
  return stream.WriteField(static_cast<uint8_t>(AMF_OBJECT_END), FLV_UI8, 0) && ok;
}

// Named entries put their name ahead of the value, while strict-array elements go out as bare
// values. Answers true when there are no members.
bool ScriptDataValue::WriteEntries(CFlashOutputStream& stream, bool named) const {
  bool ok = true;
  for (const ScriptDataVariable& member : Members) ok = named ? member.Write(stream) : member.Value.Write(stream);
  return ok;
}

// `named` has to be chosen as for WriteEntries, or the size no longer matches the bytes written.
int64_t ScriptDataValue::EntriesSize(bool named) const {
  int64_t size = 0;
  for (const ScriptDataVariable& member : Members) size += named ? member.GetSize() : member.Value.GetSize();
  return size;
}

// Each size includes the type byte: a number is 1 + 8, a date 1 + 8 + 2. The 5 is the type and a
// 32-bit count, the 3 the end marker. A strict array of two numbers is thus 5 + 2 * 9 = 23, an
// empty ECMA array 5 + 0 + 3 = 8.
int64_t ScriptDataValue::GetSize() const {
  switch (Type) {
    case AMF_NUMBER: return 9;
    case AMF_BOOLEAN: return 2;
    case AMF_STRING:
    case AMF_MOVIECLIP:
    case AMF_LONG_STRING: return 1 + String.GetSize();
    case AMF_OBJECT: return 1 + EntriesSize(true) + 3;
    case AMF_REFERENCE: return 3;
    case AMF_ECMA_ARRAY: return 5 + EntriesSize(true) + 3;
    case AMF_STRICT_ARRAY: return 5 + EntriesSize(false);
    case AMF_DATE: return 11;
    default: return 1;
  }
}

bool ScriptDataVariable::Read(ScriptDataReader& reader) { return Name.Read(reader) && Value.Read(reader); }

bool ScriptDataVariable::Write(CFlashOutputStream& stream) const {
  Name.Write(stream);
  return Value.Write(stream);
}

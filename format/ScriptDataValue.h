// One AMF0 value and the named entries of its arrays and objects.
#pragma once

#include <cstdint>
#include <vector>

#include "format/ScriptDataString.h"

class CFlashOutputStream;
class ScriptDataVariable;

enum ScriptDataType : int32_t {
  AMF_NUMBER = 0,
  AMF_BOOLEAN = 1,
  AMF_STRING = 2,
  AMF_OBJECT = 3,
  AMF_MOVIECLIP = 4,
  AMF_NULL = 5,
  AMF_UNDEFINED = 6,
  AMF_REFERENCE = 7,
  AMF_ECMA_ARRAY = 8,
  AMF_OBJECT_END = 9,
  AMF_STRICT_ARRAY = 10,
  AMF_DATE = 11,
  AMF_LONG_STRING = 12,
};

class ScriptDataValue {
 public:
  ScriptDataValue();
  ScriptDataValue(const ScriptDataValue&);
  ScriptDataValue& operator=(const ScriptDataValue&);
  ScriptDataValue(ScriptDataValue&&) noexcept;
  ScriptDataValue& operator=(ScriptDataValue&&) noexcept;
  ~ScriptDataValue();

  bool Read(ScriptDataReader& reader);
  bool Write(CFlashOutputStream& stream) const;
  int64_t GetSize() const;
  // Appends the entry and makes this value an ECMA array.
  void AddMember(ScriptDataVariable variable);

  int32_t Type = AMF_UNDEFINED;
  double Number = 0.0;  // also the time of a date
  uint8_t Boolean = 0;
  int16_t TimeZone = 0;    // minutes, of a date
  uint16_t Reference = 0;  // index of a reference
  ScriptDataString String;
  std::vector<ScriptDataVariable> Members;  // ECMA array, strict array or object entries

 private:
  bool ReadPayload(ScriptDataReader& reader);
  bool ReadEcmaArray(ScriptDataReader& reader);
  bool ReadStrictArray(ScriptDataReader& reader);
  bool ReadObject(ScriptDataReader& reader);
  bool ReadDate(ScriptDataReader& reader);
  bool WriteObject(CFlashOutputStream& stream) const;
  bool WriteArray(CFlashOutputStream& stream) const;
  bool WriteEntries(CFlashOutputStream& stream, bool named) const;
  int64_t EntriesSize(bool named) const;
};

// An array or object entry; strict-array elements have an empty name.
class ScriptDataVariable {
 public:
  bool Read(ScriptDataReader& reader);
  bool Write(CFlashOutputStream& stream) const;
  int64_t GetSize() const { return Name.GetSize() + Value.GetSize(); }

  ScriptDataString Name;
  ScriptDataValue Value;
};

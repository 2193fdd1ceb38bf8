// An AMF0 string, and the bounded window every script-data value is read through.
#pragma once

#include <cstdint>

#include "format/CFlashStream.h"  // field-type codes
#include "platform/Text.h"

class CFlashInputStream;
class CFlashOutputStream;

// A parse confined to one tag body: nothing past End is ever read, and nesting is
// capped so that hostile input cannot exhaust the stack. Passed to every value reader.
class ScriptDataReader {
 public:
  static constexpr int kMaxDepth = 64;

  ScriptDataReader(CFlashInputStream& stream, int64_t end) : m_stream(stream), m_end(end) {}

  // Counts one level of nesting for as long as it lives.
  class Level {
   public:
    explicit Level(ScriptDataReader& reader) : m_reader(reader) { ++m_reader.m_depth; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level() { --m_reader.m_depth; }
    bool TooDeep() const { return m_reader.m_depth > kMaxDepth; }

   private:
    ScriptDataReader& m_reader;
  };

  bool HasBytes(uint64_t count) const;
  bool ReadUnsigned(uint32_t& value, int code);
  bool ReadByte(uint8_t& value);
  bool ReadBoolean(bool& value);
  bool ReadDouble(double& value);
  bool ReadText(telo::OleString& text, uint32_t count);
  bool Skip(int code);
  // Consumes 00 00 09 when it comes next; otherwise leaves the position alone.
  bool TryEndMarker();

 private:
  CFlashInputStream& m_stream;
  int64_t m_end;
  int m_depth = 0;
};

class ScriptDataString {
 public:
  bool Read(ScriptDataReader& reader);
  bool Write(CFlashOutputStream& stream) const;
  int64_t GetSize() const { return (IsLong ? 4 : 2) + static_cast<int64_t>(Length); }
  // Length becomes the byte count of the text in the thread's ANSI code page.
  void SetText(telo::OleString text, int32_t isLong);

  int32_t IsLong = 0;
  uint32_t Length = 0;
  telo::OleString Text;
};

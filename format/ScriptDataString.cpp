/*
 * Reads script-data primitives and strings through a window that ends at a fixed stream position.
 * Each reader method checks that its whole field fits before touching the stream, and the number
 * readers clear their result first, so a refused read leaves zero. ScriptDataString builds on
 * them, reading a length of two or four bytes and then that much text.
 */
#include "format/ScriptDataString.h"

#include <utility>

#include "format/CFlashInputStream.h"
#include "format/CFlashOutputStream.h"

bool ScriptDataReader::HasBytes(uint64_t count) const {
  // Negative once the stream stands past the end; without the sign test the cast would make it
  // enormous.
  const int64_t left = m_end - m_stream.Position;
  return left >= 0 && count <= static_cast<uint64_t>(left);
}

bool ScriptDataReader::ReadUnsigned(uint32_t& value, int code) {
  value = 0;
  if (!HasBytes(static_cast<uint64_t>(FlvFieldWidth(code)))) return false;
  return m_stream.ReadField(value, code, 0);
}

bool ScriptDataReader::ReadByte(uint8_t& value) {
  value = 0;
  if (!HasBytes(1)) return false;
  return m_stream.ReadField(value, FLV_UI8, 0);
}

bool ScriptDataReader::ReadBoolean(bool& value) {
  value = false;
  if (!HasBytes(1)) return false;
  return m_stream.ReadField(value, FLV_UI8, 0);
}

bool ScriptDataReader::ReadDouble(double& value) {
  value = 0.0;
  if (!HasBytes(8)) return false;
  return m_stream.ReadField(value, FLV_DOUBLE, 1);
}

// The stream allocates count bytes, so the count is checked before it gets there.
bool ScriptDataReader::ReadText(telo::OleString& text, uint32_t count) {
  if (!HasBytes(count)) return false;
  return m_stream.ReadString(text, count);
}

bool ScriptDataReader::Skip(int code) {
  if (!HasBytes(static_cast<uint64_t>(FlvFieldWidth(code)))) return false;
  return m_stream.Skip(code);
}

bool ScriptDataReader::TryEndMarker() {
  if (!HasBytes(3)) return false;
  const int64_t start = m_stream.Position;
  uint8_t bytes[3] = {};
  DWORD got = 0;
  if (m_stream.ReadBytes(bytes, 3, got) && got == 3 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 9) return true;
  // Undoes the three-byte look-ahead, since these bytes belong to the next value.
  m_stream.Seek(start);
  return false;
}

bool ScriptDataString::Read(ScriptDataReader& reader) {
  if (!reader.ReadUnsigned(Length, IsLong ? FLV_UI32 : FLV_UI16)) return false;
  return reader.ReadText(Text, Length);
}

bool ScriptDataString::Write(CFlashOutputStream& stream) const {
  // The stored Length is written, not one recomputed from Text, so changing Text alone would put
  // the two out of step; SetText updates both.
  stream.WriteField(Length, IsLong ? FLV_UI32 : FLV_UI16, 0);
  return stream.WriteWideText(Text);
}

void ScriptDataString::SetText(telo::OleString text, int32_t isLong) {
  IsLong = isLong;
  Text = std::move(text);
  Length = static_cast<uint32_t>(telo::WideToAnsi(Text).size());
}

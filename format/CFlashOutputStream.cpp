/*
 * Encodes integers, doubles and text as bytes and passes them to a sink at the current position.
 * The WriteField overloads narrow down to WriteInteger or WriteDouble, and these, like the text
 * writers, end in WriteBytes, the one place that calls the sink and advances Position and Length.
 * Nothing is buffered here, so each call reaches the sink at once.
 */
#include "format/CFlashOutputStream.h"

#include <cstring>
#include <utility>

#include "format/FileSink.h"

CFlashOutputStream::CFlashOutputStream(const OLECHAR* path) { OpenWrite(path); }
CFlashOutputStream::CFlashOutputStream(std::unique_ptr<ByteSink> sink) { Open(std::move(sink)); }
// Closes here, while the virtual OnClose still resolves to this class and releases the sink.
CFlashOutputStream::~CFlashOutputStream() { Close(); }

bool CFlashOutputStream::OpenWrite(const OLECHAR* path) { return Open(FileSink::Create(path)); }

bool CFlashOutputStream::Open(std::unique_ptr<ByteSink> sink) {
  Close();
  if (!sink) return false;
  m_sink = std::move(sink);
  Length = 0;
  Position = 0;
  Mode = 2;
  return true;
}

bool CFlashOutputStream::WriteBytes(const void* buffer, DWORD count) {
  if (Mode == 0) return false;
  const bool ok = m_sink->WriteAt(Position, buffer, count);
  // Both grow by the size asked for: Length counts every write, also overwrites.
  Position += count;
  // After 10 bytes, seeking to 2 and writing 3 more leaves Position at 5 and Length at 13.
  Length += count;
  return ok;
}

bool CFlashOutputStream::WriteBlock(const void* buffer, DWORD count, DWORD& bytesWritten) {
  const bool ok = WriteBytes(buffer, count);
  // Reports the size asked for even on failure, so only the return value tells the two apart.
  bytesWritten = count;
  return ok;
}

bool CFlashOutputStream::WriteInteger(uint32_t value, int code, int flag) {
  uint8_t b[2];
  switch (FlvFieldWidth(code)) {
    case 1:
      b[0] = static_cast<uint8_t>(value);
      return WriteBytes(b, 1);
    case 2:
      if (flag) {
        b[0] = static_cast<uint8_t>(value);
        b[1] = static_cast<uint8_t>(value >> 8);
      } else {
        b[0] = static_cast<uint8_t>(value >> 8);
        b[1] = static_cast<uint8_t>(value);
      }
      return WriteBytes(b, 2);
    case 3: {
      // Always most significant byte first, one byte at a time.
      bool ok = false;
      for (int shift = 16; shift >= 0; shift -= 8) {
        b[0] = static_cast<uint8_t>(value >> shift);
        ok = WriteBytes(b, 1);
      }
      return ok;
    }
    case 4:
      // The flag orders the halves as well as the bytes within them: 0x01020304 becomes 04 03 02
      // 01 when it is set, 01 02 03 04 when not.
      if (flag) {
        WriteInteger(value & 0xFFFF, FLV_UI16, flag);
        return WriteInteger(value >> 16, FLV_UI16, flag);
      }
      WriteInteger(value >> 16, FLV_UI16, flag);
      return WriteInteger(value & 0xFFFF, FLV_UI16, flag);
    default: return true;  // a code outside the table writes nothing
  }
}

bool CFlashOutputStream::WriteDouble(double value, int flag) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Flag 0 writes the bytes in memory order. Otherwise the high word goes first, so 1.0 becomes 3F
  // F0 and six zero bytes, matching the input stream's double read.
  if (!flag) return WriteBytes(&bits, 8);
  if (!WriteInteger(static_cast<uint32_t>(bits >> 32), FLV_UI32, 0)) return false;
  return WriteInteger(static_cast<uint32_t>(bits), FLV_UI32, 0);
}

bool CFlashOutputStream::WriteField(int32_t value, int code, int flag) {
  if (code == FLV_DOUBLE) return WriteDouble(static_cast<double>(value), flag);
  return WriteInteger(static_cast<uint32_t>(value), code, flag);
}

bool CFlashOutputStream::WriteField(uint32_t value, int code, int flag) {
  // Converted from the unsigned value, so 4294967295 stays positive instead of becoming -1.
  if (code == FLV_DOUBLE) return WriteDouble(static_cast<double>(value), flag);
  return WriteInteger(value, code, flag);
}

bool CFlashOutputStream::WriteField(uint8_t value, int code, int flag) {
  return WriteField(static_cast<int32_t>(value), code, flag);
}

bool CFlashOutputStream::WriteField(double value, int code, int flag) {
  if (code == FLV_DOUBLE) return WriteDouble(value, flag);
  // Truncation toward zero, defined for every double: out-of-range values saturate.
  int32_t truncated;
  // NaN is the only value unequal to itself. It would fail both range tests and reach the cast,
  // which is undefined for it. Of the others, -2.7 gives -2 and 3e9 gives 2147483647.
  if (!(value == value)) truncated = 0;
  else if (value >= 2147483647.0) truncated = INT32_MAX;
  else if (value <= -2147483648.0) truncated = INT32_MIN;
  else truncated = static_cast<int32_t>(value);
  return WriteInteger(static_cast<uint32_t>(truncated), code, flag);
}

bool CFlashOutputStream::WriteText(const char* text) {
  if (!text) return Mode != 0;
  // Neither a terminator nor a length is written.
  return WriteBytes(text, static_cast<DWORD>(std::strlen(text)));
}

bool CFlashOutputStream::WriteWideText(const telo::OleString& text) {
  const std::string ansi = telo::WideToAnsi(text);
  return WriteBytes(ansi.data(), static_cast<DWORD>(ansi.size()));
}

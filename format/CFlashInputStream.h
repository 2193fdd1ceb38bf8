#pragma once

#include <memory>

#include "format/ByteSource.h"
#include "format/CFlashStream.h"

// Reads a byte source through a read-ahead window so that walking a file costs a few
// system calls per megabyte; every value, position and end-of-file behaviour is that of a
// direct read.
class CFlashInputStream : public CFlashStream {
 public:
  CFlashInputStream();
  ~CFlashInputStream() override;

  // A file, through the wide API.
  bool OpenRead(const OLECHAR* path);
  // Any source; the stream owns it until closed. Without one the
  // open fails and the stream stays closed.
  bool Open(std::unique_ptr<ByteSource> source);

  // One raw read: fails on a closed stream (count untouched) or a failing source read;
  // at the end it succeeds with 0 bytes obtained.
  bool ReadBytes(void* buffer, DWORD count, DWORD& bytesObtained);

  // The `count` bytes at Position where the read-ahead window holds them, refilled from
  // there when it does not; the position stays. Valid until the next read. Null on a
  // closed stream, for more than kViewLimit bytes, and when the source has fewer.
  static constexpr DWORD kViewLimit = 64 * 1024;
  const uint8_t* View(DWORD count);

  bool ReadField(uint8_t& value, int code, int flag);
  bool ReadField(uint32_t& value, int code, int flag);
  bool ReadField(bool& value, int code, int flag);
  bool ReadField(double& value, int code, int flag);

  // count bytes as text in the thread's ANSI code page; the text ends at a zero byte.
  bool ReadString(telo::OleString& text, uint32_t count);

 protected:
  void OnClose() override;

 private:
  static constexpr DWORD kWindow = kViewLimit;
  // One read call of the typed layer: zero-filled, fails only when nothing was obtained.
  bool ReadCall(uint8_t* bytes, DWORD count);
  bool ReadUnsigned(uint32_t& value, int code, int flag);
  // false, touching nothing, when the field does not lie whole in the window.
  bool ReadFromWindow(uint32_t& value, int width, int flag);
  // Bytes at Position that the window holds, copied out (at most count).
  DWORD CopyFromWindow(uint8_t* out, DWORD count);
  bool Fill(uint8_t* out, DWORD count, DWORD& obtained);

  std::unique_ptr<ByteSource> m_source;
  std::unique_ptr<uint8_t[]> m_window;
  int64_t m_windowStart = 0;  // source offset of m_window[0]
  DWORD m_windowFill = 0;     // valid bytes
};

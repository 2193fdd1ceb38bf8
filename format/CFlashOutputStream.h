#pragma once

#include <memory>

#include "format/ByteSink.h"
#include "format/CFlashStream.h"

// Writes fields to a byte sink at the stream's position.
class CFlashOutputStream : public CFlashStream {
 public:
  CFlashOutputStream() = default;
  // A stream whose open failed stays closed; every later write fails.
  explicit CFlashOutputStream(const OLECHAR* path);
  explicit CFlashOutputStream(std::unique_ptr<ByteSink> sink);
  ~CFlashOutputStream() override;

  // A file created or truncated, through the wide API.
  bool OpenWrite(const OLECHAR* path);
  // Any sink; the stream owns it until closed. Without one the
  // open fails and the stream stays closed.
  bool Open(std::unique_ptr<ByteSink> sink);

  // One raw write; Position and Length grow by count whether or not it succeeded.
  bool WriteBytes(const void* buffer, DWORD count);
  bool WriteBlock(const void* buffer, DWORD count, DWORD& bytesWritten);

  bool WriteField(int32_t value, int code, int flag);
  bool WriteField(uint32_t value, int code, int flag);
  bool WriteField(uint8_t value, int code, int flag);
  bool WriteField(double value, int code, int flag);

  bool WriteText(const char* text);
  bool WriteWideText(const telo::OleString& text);

 protected:
  void OnClose() override { m_sink.reset(); }

 private:
  bool WriteInteger(uint32_t value, int code, int flag);
  bool WriteDouble(double value, int flag);

  std::unique_ptr<ByteSink> m_sink;
};

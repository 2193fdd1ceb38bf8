#pragma once

#include "format/CFlashStream.h"

class CFlashOutputStream : public CFlashStream {
 public:
  CFlashOutputStream() = default;
  // A stream whose open failed stays closed; every later write fails.
  explicit CFlashOutputStream(const OLECHAR* path);

  bool OpenWrite(const OLECHAR* path);

  // One raw write; Position and Length grow by count whether or not it succeeded.
  bool WriteBytes(const void* buffer, DWORD count);
  bool WriteBlock(const void* buffer, DWORD count, DWORD& bytesWritten);

  bool WriteField(int32_t value, int code, int flag);
  bool WriteField(uint32_t value, int code, int flag);
  bool WriteField(uint8_t value, int code, int flag);
  bool WriteField(double value, int code, int flag);

  bool WriteText(const char* text);
  bool WriteWideText(const telo::OleString& text);

 private:
  bool WriteInteger(uint32_t value, int code, int flag);
  bool WriteDouble(double value, int flag);
};

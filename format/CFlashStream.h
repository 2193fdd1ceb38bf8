// Big-endian field access to FLV files, one field at a time, over a byte source or sink.
#pragma once

#include <cstdint>

#include "platform/Text.h"
#include "platform/win.h"

// Field-type codes: each even code and the odd code after it behave alike.
enum FlvFieldType : int {
  FLV_UI8 = 0,
  FLV_UI16 = 2,
  FLV_UI24 = 4,
  FLV_UI32 = 6,
  FLV_DOUBLE = 8,
};

// Width in the file of a field-type code; 0 for a code outside the table.
int FlvFieldWidth(int code);

class CFlashStream {
 public:
  CFlashStream() = default;
  CFlashStream(const CFlashStream&) = delete;
  CFlashStream& operator=(const CFlashStream&) = delete;
  virtual ~CFlashStream();

  void Close();
  bool Seek(int64_t position);
  bool SeekTo(uint32_t offset);  // always reports success
  bool Skip(int code);
  bool IsOpen() const { return Mode != 0; }

  int64_t Length = 0;    // input: size at open; output: bytes written so far
  int64_t Position = 0;  // current byte offset
  int16_t Mode = 0;      // 0 closed, 1 reading, 2 writing

 protected:
  // Drops the source or sink; called by Close on an open stream.
  virtual void OnClose() {}
};

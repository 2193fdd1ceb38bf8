// The external codec's error numbers. A failure travels to the edge of the interface method
// as HResultError(0x80040000 + number, number), the row field carrying the number, and is
// reported there by number with an error object naming the class.
#pragma once

#include <cstdint>

#include "platform/HResult.h"
#include "platform/win.h"

namespace telo::codec {

enum CodecErrorNumber : int32_t {
  kErrorNoObject = 2,      // a needed object was not created or obtained
  kErrorCompressFailed = 4,
  kErrorNoCodec = 5,       // no codec opened, or the compressor refused to start
  kErrorNotDecoding = 7,
  kErrorBadArgument = 8,
};

constexpr HRESULT CodecErrorHResult(CodecErrorNumber number) noexcept {
  return static_cast<HRESULT>(0x80040000u + static_cast<uint32_t>(number));
}

[[noreturn]] inline void ThrowCodecError(CodecErrorNumber number) {
  throw HResultError(CodecErrorHResult(number), number);
}

}  // namespace telo::codec

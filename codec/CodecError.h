// The external codec's failures by error number. They travel as CodecError to the edge of
// the interface method, which reports them as 0x80040000 + number with an error object.
#pragma once

#include <cstdint>
#include <exception>

namespace telo::codec {

enum CodecErrorNumber : int32_t {
  kErrorNoObject = 2,      // a needed object was not created or obtained
  kErrorCompressFailed = 4,
  kErrorNoCodec = 5,       // no codec opened, or the compressor refused to start
  kErrorNotDecoding = 7,
  kErrorBadArgument = 8,
};

class CodecError : public std::exception {
 public:
  explicit CodecError(CodecErrorNumber number) noexcept : m_number(number) {}
  CodecErrorNumber Number() const noexcept { return m_number; }
  const char* what() const noexcept override { return "external codec failure"; }

 private:
  CodecErrorNumber m_number;
};

[[noreturn]] inline void ThrowCodecError(CodecErrorNumber number) { throw CodecError(number); }

}  // namespace telo::codec

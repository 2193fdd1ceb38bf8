// The one exception the tool's commands raise; main turns it into a message on stderr
// and the exit code it names.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/win.h"

namespace telo::flvtool {

// Documented in flvtool --help.
enum class ExitCode : int {
  kOk = 0,
  kComponent = 1,  // the FLV component or the media library reported a failure
  kUsage = 2,      // the command line is wrong
  kFile = 3,       // a file could not be read or written, or lacks what the command needs
  kSetup = 4,      // a server module is missing beside the program or would not register
};

class ToolError : public std::runtime_error {
 public:
  ToolError(ExitCode code, const std::string& message, HRESULT hr = S_OK)
      : std::runtime_error(message), m_code(code), m_hr(hr) {}
  ExitCode Code() const noexcept { return m_code; }
  HRESULT Result() const noexcept { return m_hr; }

 private:
  ExitCode m_code;
  HRESULT m_hr;
};

[[noreturn]] inline void ThrowUsage(const std::string& message) { throw ToolError(ExitCode::kUsage, message); }
[[noreturn]] inline void ThrowFileError(const std::string& message) { throw ToolError(ExitCode::kFile, message); }

}  // namespace telo::flvtool

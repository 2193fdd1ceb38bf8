// The one exception the tool's commands raise; the program turns it into a message on
// stderr, naming the file it is about, and the exit code it names.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/win.h"

namespace telo::flvtool {

// Documented in flvtool --help.
enum class ExitCode : int {
  kOk = 0,
  kComponent = 1,      // the FLV component or the media library reported a failure
  kUsage = 2,          // the command line is wrong
  kFile = 3,           // a file could not be read or written, or lacks what the command needs
  kSetup = 4,          // a server module is missing beside the program or would not register
  kInterrupted = 130,  // Ctrl-C, as shells report a process SIGINT ended
};

class ToolError : public std::runtime_error {
 public:
  ToolError(ExitCode code, const std::string& message, HRESULT hr = S_OK)
      : std::runtime_error(message), m_code(code), m_hr(hr) {}
  ExitCode Code() const noexcept { return m_code; }
  HRESULT Result() const noexcept { return m_hr; }

  // The file the failure is about; empty until a caller that knows it says so. The first
  // one to say wins: it is the closest to the failure.
  const std::string& File() const noexcept { return m_file; }
  ToolError& About(const std::string& file) {
    if (m_file.empty()) m_file = file;
    return *this;
  }

 private:
  ExitCode m_code;
  HRESULT m_hr;
  std::string m_file;
};

[[noreturn]] inline void ThrowUsage(const std::string& message) { throw ToolError(ExitCode::kUsage, message); }
[[noreturn]] inline void ThrowFileError(const std::string& file, const std::string& message) {
  throw ToolError(ExitCode::kFile, message).About(file);
}

// Runs body; a failure that names no file yet is about `file`.
template <typename Body>
auto AboutFile(const std::string& file, Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (ToolError& e) {
    e.About(file);
    throw;
  }
}

}  // namespace telo::flvtool

// cmd /c strips the first and the last quote of a line that starts with one, so the whole
// line goes in one more pair; _wsystem() answers the exit code itself.
#include <windows.h>

#include <cstdlib>

#include "ToolProcess.h"

namespace telo::test {

int RunShell(const std::string& commandLine) {
  const std::string line = "\"" + commandLine + "\"";
  const int chars = MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(chars), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide.data(), chars);
  return _wsystem(wide.c_str());
}

}  // namespace telo::test

// cmd /c strips the first and the last quote of a line that starts with one, so the whole
// line goes in one more pair; system() answers the exit code itself.
#include "ToolProcess.h"

namespace telo::test {

std::string ShellLine(const std::string& commandLine) { return "\"" + commandLine + "\""; }

int ExitCodeOf(int systemResult) { return systemResult; }

}  // namespace telo::test

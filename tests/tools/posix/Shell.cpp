// /bin/sh takes the line as it is; system() answers a wait status.
#include <sys/wait.h>

#include "ToolProcess.h"

namespace telo::test {

std::string ShellLine(const std::string& commandLine) { return commandLine; }

int ExitCodeOf(int systemResult) { return WIFEXITED(systemResult) ? WEXITSTATUS(systemResult) : -1; }

}  // namespace telo::test

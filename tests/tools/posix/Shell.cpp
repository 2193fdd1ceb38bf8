// /bin/sh takes the line as it is; system() answers a wait status.
#include <sys/wait.h>

#include <cstdlib>

#include "ToolProcess.h"

namespace telo::test {

int RunShell(const std::string& commandLine) {
  const int status = std::system(commandLine.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace telo::test

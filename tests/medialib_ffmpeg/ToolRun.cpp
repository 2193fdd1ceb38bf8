/*
 * Runs a shell command, collects its standard output as bytes and reports its exit code.
 */
#include "medialib_ffmpeg/ToolRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <memory>

namespace telo::test {

ToolResult RunTool(const std::string& command) {
  ToolResult result;
  struct PipeCloser {
    int* status;
    void operator()(FILE* f) const { *status = pclose(f); }
  };
  // The deleter writes here when the pipe closes, so the inner block must end before status is
  // read.
  int status = -1;
  {
    std::unique_ptr<FILE, PipeCloser> pipe(popen(command.c_str(), "r"), PipeCloser{&status});
    if (!pipe) return result;
    char buffer[65536];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
      result.output.insert(result.output.end(), buffer, buffer + got);
  }
  // A command ended by a signal has no exit code and gives -1.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string Quoted(const std::string& path) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a'b becomes 'a'\''b'.
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace telo::test

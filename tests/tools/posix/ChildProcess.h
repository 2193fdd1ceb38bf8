// Natively: flvtool as a child process the test watches and signals, with its output on
// a pseudo-terminal (as a person's shell runs it) or in files.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace telo::test {

class ChildProcess {
 public:
  // The tool with `args`; stdout and stderr to the files given.
  static ChildProcess WithFiles(const std::vector<std::string>& args, const std::string& out, const std::string& err);
  // The tool with `args`, stdin, stdout and stderr on a new pseudo-terminal.
  static ChildProcess OnTerminal(const std::vector<std::string>& args);
  ChildProcess(ChildProcess&& other) noexcept;
  ~ChildProcess();

  void Interrupt() const;  // SIGINT, as Ctrl-C sends it
  // Waits for the end; the exit code, or -1 when a signal ended it. A terminal's output is
  // read meanwhile.
  int Wait();
  const std::string& TerminalOutput() const { return m_terminalOutput; }

 private:
  ChildProcess(pid_t pid, int terminal) : m_pid(pid), m_terminal(terminal) {}

  pid_t m_pid;
  int m_terminal;  // the pseudo-terminal's master side, or -1
  std::string m_terminalOutput;
  bool m_waited = false;
};

// Waits up to `seconds` for `condition`; whether it came true.
bool WaitFor(double seconds, bool (*condition)(const std::string&), const std::string& argument);

}  // namespace telo::test

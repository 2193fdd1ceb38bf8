/*
 * Starts flvtool as a child process and hands back an object that owns its pid and, for a terminal
 * run, the master descriptor. Either factory forks, and the child side never returns from it, so
 * only the parent gets an object. Wait then collects the exit code and any terminal output; an
 * object destroyed without it kills and reaps its child.
 */
#include "posix/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

namespace telo::test {
namespace {

// A failed execv ends the child with 127 through _exit, which skips the exit handlers and
// unflushed stdio buffers inherited from the test program.
[[noreturn]] void Exec(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = FLVTOOL_PROGRAM;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace

ChildProcess ChildProcess::WithFiles(const std::vector<std::string>& args, const std::string& out,
                                     const std::string& err) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (outFd < 0 || errFd < 0) ::_exit(126);
    ::dup2(outFd, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    Exec(args);
  }
  return ChildProcess(pid, -1);
}

ChildProcess ChildProcess::OnTerminal(const std::vector<std::string>& args) {
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty failed");
  if (pid == 0) Exec(args);
  return ChildProcess(pid, master);
}

// The source is left with -1 for both, so its destructor neither kills the child nor closes the
// terminal.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)),
      m_terminal(std::exchange(other.m_terminal, -1)),
      m_terminalOutput(std::move(other.m_terminalOutput)),
      m_waited(other.m_waited) {}

ChildProcess::~ChildProcess() {
  // kill() with pid -1 would signal every process it may, hence the test for a positive pid.
  if (m_pid > 0 && !m_waited) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  if (m_terminal >= 0) ::close(m_terminal);
}

void ChildProcess::Interrupt() const { ::kill(m_pid, SIGINT); }

int ChildProcess::Wait() {
  int status = 0;
  if (m_terminal >= 0) {
    // Until the child has gone, the terminal reports its output; then an error (EIO).
    char buffer[4096];
    // Reading goes on while the child runs, since a child whose terminal buffer is full would
    // block in its write and never exit.
    for (;;) {
      pollfd ready{m_terminal, POLLIN, 0};
      // Up to 100 ms between looks at a running child; once it is reaped, no wait, to drain only
      // what is left.
      const bool readable = ::poll(&ready, 1, m_waited ? 0 : 100) > 0;
      if (readable) {
        const ssize_t got = ::read(m_terminal, buffer, sizeof(buffer));
        if (got <= 0) break;
        m_terminalOutput.append(buffer, static_cast<size_t>(got));
      } else if (m_waited) {
        break;  // gone, and everything it wrote is read
      } else if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_waited = true;
      }
    }
  }
  if (!m_waited) ::waitpid(m_pid, &status, 0);
  m_waited = true;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitFor(double seconds, bool (*condition)(const std::string&), const std::string& argument) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition(argument)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One last look, for a condition that came true during the final sleep.
  return condition(argument);
}

}  // namespace telo::test

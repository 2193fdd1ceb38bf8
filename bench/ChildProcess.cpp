/*
 * Starts a program with its standard output on a pipe, reads that pipe to its end, then reaps the
 * child and turns the kernel's usage figures into seconds and bytes. The order is fixed: spawn,
 * close our write end, drain, wait. A program that cannot be started gives back the default
 * result.
 */
#include "ChildProcess.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

extern char** environ;

namespace telo::bench {
namespace {

// The pointers reach into the given strings, so those must outlive the result and stay unchanged.
// The null at the end is the terminator that posix_spawnp needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> Environment(const std::vector<std::string>& extra) {
  std::vector<std::string> all(extra);
  for (char** e = environ; *e; ++e) all.emplace_back(*e);
  return all;
}

// The pipe's two ends, closed on every path.
struct Pipe {
  int ends[2] = {-1, -1};
  // Close-on-exec: the child keeps only the copy made its standard output.
  Pipe() {
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  ~Pipe() {
    for (int fd : ends)
      if (fd >= 0) close(fd);
  }
  void CloseWriteEnd() {
    close(ends[1]);
    ends[1] = -1;
  }
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

std::string Drain(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof(chunk));
    if (n > 0) text.append(chunk, static_cast<size_t>(n));
    else if (n == 0 || errno != EINTR) return text;
  }
}

}  // namespace

ChildResult ChildProcess::Run(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnvironment) {
  std::vector<std::string> args(argv), env = Environment(extraEnvironment);
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  Pipe out;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 leaves close-on-exec off the copy, so standard output survives the exec while both
  // original pipe ends close.
  posix_spawn_file_actions_adddup2(&actions, out.ends[1], STDOUT_FILENO);
  ChildResult result;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
  // While this process held a write end, the read in Drain would never see end of file.
  out.CloseWriteEnd();
  // Drained before the wait: a child that fills the pipe blocks until someone reads, and would
  // never exit.
  result.output = Drain(out.ends[0]);
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Linux gives ru_maxrss in kilobytes.
  result.peakRssBytes = static_cast<int64_t>(usage.ru_maxrss) * 1024;
  result.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

}  // namespace telo::bench

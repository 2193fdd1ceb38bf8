// Wall time and this process's processor time (all its threads, user and system) since
// the watch was made. Processor time is the figure to compare on a busy machine: it
// counts what the work itself took, not the time other programs had the processor.
#pragma once

#include <chrono>
#include <ctime>

namespace telo::bench {

class Stopwatch {
 public:
  Stopwatch() : m_wall(std::chrono::steady_clock::now()), m_cpu(ProcessSeconds()) {}
  double Wall() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_wall).count(); }
  double Cpu() const { return ProcessSeconds() - m_cpu; }

 private:
  static double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  }

  std::chrono::steady_clock::time_point m_wall;
  double m_cpu;
};

}  // namespace telo::bench

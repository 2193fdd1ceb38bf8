// Runs one program to its end with its standard output captured, and measures it from
// the outside: wall time from start to exit, the processor time of all its threads, and
// the peak resident size the kernel kept.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace telo::bench {

struct ChildResult {
  int exitCode = -1;  // -1 when the program did not start or ended on a signal
  std::string output;
  double seconds = 0.0;
  double cpuSeconds = 0.0;  // user and system
  int64_t peakRssBytes = 0;
};

class ChildProcess {
 public:
  // argv[0] is looked up on PATH; extraEnvironment entries ("NAME=value") come first.
  static ChildResult Run(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnvironment = {});
};

}  // namespace telo::bench

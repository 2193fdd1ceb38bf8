// The console report, followed by one line per benchmark for scripts and readers:
//   BENCH <name> ratio=<median ratio> [floor=<median floor ratio>] goal=<goal>
// taken from the median aggregate of the "ratio", "floor_ratio" (where the benchmark has a
// floor) and "goal" counters (lower is better); a benchmark that failed gets
// "BENCH <name> failed: <why>" instead.
#pragma once

#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

namespace telo::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(OutputOptions options) : benchmark::ConsoleReporter(options) {}
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  void Add(const Run& run);

  std::vector<std::string> m_lines;
  std::set<std::string> m_failed;
};

}  // namespace telo::bench

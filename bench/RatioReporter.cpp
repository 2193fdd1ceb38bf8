/*
 * Lets the console reporter print as usual while it collects one summary line per benchmark, and
 * prints these lines after the base class has finished, so they stand together at the end.
 */
#include "RatioReporter.h"

#include <cstdio>

namespace telo::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  benchmark::ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) Add(run);
}

void RatioReporter::Add(const Run& run) {
  const std::string& name = run.run_name.function_name;
  if (run.error_occurred) {
    // Several runs of one benchmark can report an error; the set lets only the first of them add a
    // line.
    if (m_failed.insert(name).second) m_lines.push_back("BENCH " + name + " failed: " + run.error_message);
    return;
  }
  // Single repetitions and the other aggregates, such as the mean, are passed over, which leaves
  // one line per benchmark.
  if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") return;
  const auto ratio = run.counters.find("ratio");
  const auto goal = run.counters.find("goal");
  if (ratio == run.counters.end() || goal == run.counters.end()) return;
  // Stays empty without a floor, so the line simply lacks that field.
  char floor[64] = "";
  const auto floorRatio = run.counters.find("floor_ratio");
  if (floorRatio != run.counters.end()) std::snprintf(floor, sizeof(floor), " floor=%.3f", floorRatio->second.value);
  char line[256];
  std::snprintf(line, sizeof(line), "BENCH %s ratio=%.3f%s goal=%g", name.c_str(), ratio->second.value, floor,
                goal->second.value);
  m_lines.emplace_back(line);
}

void RatioReporter::Finalize() {
  benchmark::ConsoleReporter::Finalize();
  for (const std::string& line : m_lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace telo::bench

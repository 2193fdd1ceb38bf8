#include "ResidentMemory.h"

#include <fstream>
#include <string>

namespace telo::bench {
namespace {

// The figure of one "Name:   1234 kB" line; -1 when the line is missing.
int64_t StatusKilobytes(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, name.size() + 1, name + ":") == 0) return std::stoll(line.substr(name.size() + 1)) * 1024;
  }
  return -1;
}

}  // namespace

int64_t ResidentMemory::Current() { return StatusKilobytes("VmRSS"); }

int64_t ResidentMemory::Peak() { return StatusKilobytes("VmHWM"); }

bool ResidentMemory::ResetPeak() {
  // Writing 5 to clear_refs resets the high-water mark (Linux 4.0 and later).
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

}  // namespace telo::bench

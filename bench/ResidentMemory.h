// This process's resident memory as the kernel counts it: the current size and the peak
// since the last reset (VmRSS and VmHWM of /proc/self/status).
#pragma once

#include <cstdint>

namespace telo::bench {

class ResidentMemory {
 public:
  static int64_t Current();  // bytes
  static int64_t Peak();     // bytes
  // Brings the peak down to the current size; false when the kernel refuses.
  static bool ResetPeak();
};

}  // namespace telo::bench

// The live heap bytes of this process, when the heap counter library is preloaded
// (HeapCounter.cpp); without it the gauge is absent and reads nothing.
#pragma once

#include <cstdint>

namespace telo::bench {

class HeapGauge {
 public:
  HeapGauge();
  bool Present() const noexcept { return m_live != nullptr; }
  int64_t Live() const { return m_live ? m_live() : -1; }
  int64_t Peak() const { return m_peak ? m_peak() : -1; }
  void ResetPeak() const {
    if (m_resetPeak) m_resetPeak();
  }

 private:
  int64_t (*m_live)() = nullptr;
  int64_t (*m_peak)() = nullptr;
  void (*m_resetPeak)() = nullptr;
};

}  // namespace telo::bench

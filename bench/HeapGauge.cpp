/*
 * Looks up the counter's three functions by name among the loaded libraries, and keeps either all
 * three pointers or none.
 */
#include "HeapGauge.h"

#include <dlfcn.h>

namespace telo::bench {
namespace {

template <typename F>
void Find(const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

HeapGauge::HeapGauge() {
  Find("telo_heap_live", m_live);
  Find("telo_heap_peak", m_peak);
  Find("telo_heap_reset_peak", m_resetPeak);
  if (!m_live || !m_peak || !m_resetPeak) m_live = nullptr, m_peak = nullptr, m_resetPeak = nullptr;
}

}  // namespace telo::bench

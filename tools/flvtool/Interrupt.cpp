/*
 * Holds one process-wide flag that Request raises and Check turns into an exception; it stays
 * raised until Clear, so later checks throw too.
 */
#include "tools/flvtool/Interrupt.h"

#include <atomic>

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

std::atomic<bool> g_requested{false};
// A lock inside a signal handler could deadlock.
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

}  // namespace

void Interrupt::Request() noexcept { g_requested.store(true); }

void Interrupt::Clear() noexcept { g_requested.store(false); }

bool Interrupt::Requested() noexcept { return g_requested.load(); }

void Interrupt::Check(const std::string& what) {
  if (Requested()) throw ToolError(ExitCode::kInterrupted, "interrupted " + what);
}

}  // namespace telo::flvtool

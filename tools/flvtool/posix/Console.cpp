#include "tools/flvtool/Console.h"

#include <signal.h>
#include <unistd.h>

#include "tools/flvtool/Interrupt.h"

namespace telo::flvtool {
namespace {

void OnInterrupt(int) { Interrupt::Request(); }

}  // namespace

bool Console::ErrorIsTerminal() noexcept { return ::isatty(STDERR_FILENO) == 1; }

void Console::CatchInterrupt() noexcept {
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the second Ctrl-C ends the process at once
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace telo::flvtool

#include "tools/flvtool/Console.h"

#include "platform/win.h"
#include "tools/flvtool/Interrupt.h"

namespace telo::flvtool {
namespace {

// Runs on a thread of its own; the first Ctrl-C is taken, a second one ends the process.
BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  if (Interrupt::Requested()) return FALSE;
  Interrupt::Request();
  return TRUE;
}

}  // namespace

bool Console::ErrorIsTerminal() noexcept {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void Console::CatchInterrupt() noexcept { SetConsoleCtrlHandler(OnControl, TRUE); }

}  // namespace telo::flvtool

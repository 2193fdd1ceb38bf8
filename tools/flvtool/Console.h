// What the tool asks of the terminal it runs in.
#pragma once

namespace telo::flvtool {

class Console {
 public:
  // Whether a person watches stderr: only then is a progress bar drawn.
  static bool ErrorIsTerminal() noexcept;
  // Ctrl-C raises Interrupt's flag instead of ending the process; a second one ends it.
  static void CatchInterrupt() noexcept;
};

}  // namespace telo::flvtool

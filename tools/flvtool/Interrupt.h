// Ctrl-C as the tool sees it: the platform's handler (Console) only raises a flag, which
// the long loops read between frames and the opening reads between progress events.
#pragma once

#include <string>

namespace telo::flvtool {

class Interrupt {
 public:
  static void Request() noexcept;  // safe in a signal handler
  static bool Requested() noexcept;
  // Throws ToolError (interrupted) once Ctrl-C was pressed. what: "while decoding".
  static void Check(const std::string& what);
  // A process that runs more than one command (the tests) starts each one afresh.
  static void Clear() noexcept;
};

}  // namespace telo::flvtool

// flvtool's whole run from its arguments (UTF-8, the program name left out) to its exit
// code: global options, the command, and every failure reported on stderr.
#pragma once

#include <string>
#include <vector>

namespace telo::flvtool {

class Program {
 public:
  static int Run(std::vector<std::string> args) noexcept;
};

}  // namespace telo::flvtool

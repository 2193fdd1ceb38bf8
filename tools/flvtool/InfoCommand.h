// flvtool info FILE [--json]
#pragma once

#include <string>
#include <vector>

namespace telo::flvtool {

class InfoCommand {
 public:
  static int Run(const std::vector<std::string>& args);
};

}  // namespace telo::flvtool

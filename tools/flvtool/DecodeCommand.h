// flvtool decode FILE [--frames DIR] [--wav OUT.wav] [--md5] [--from MS] [--to MS]
#pragma once

#include <string>
#include <vector>

namespace telo::flvtool {

class DecodeCommand {
 public:
  static int Run(const std::vector<std::string>& args);
};

}  // namespace telo::flvtool

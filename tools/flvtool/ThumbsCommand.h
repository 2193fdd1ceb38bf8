// flvtool thumbs FILE -o SHEET.png [--count N] [--width W]
#pragma once

#include <string>
#include <vector>

namespace telo::flvtool {

class ThumbsCommand {
 public:
  static int Run(const std::vector<std::string>& args);
};

}  // namespace telo::flvtool

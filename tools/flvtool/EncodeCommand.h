// flvtool encode INPUT [INPUT2] -o OUT.flv [--fourcc F] [--bitrate BPS] [--audio-bitrate BPS] [--rate FPS]
#pragma once

#include <string>
#include <vector>

namespace telo::flvtool {

class EncodeCommand {
 public:
  static int Run(const std::vector<std::string>& args);
};

}  // namespace telo::flvtool

// The text of flvtool --help.
#pragma once

namespace telo::flvtool {

extern const char kUsage[];

}  // namespace telo::flvtool

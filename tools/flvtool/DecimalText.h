// Times, rates and metadata numbers as the tool prints them: up to three decimals, trailing zeros dropped.
#pragma once

#include <string>

namespace telo::flvtool {

std::string DecimalText(double value);

}  // namespace telo::flvtool

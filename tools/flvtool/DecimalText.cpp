#include "tools/flvtool/DecimalText.h"

#include <cstdio>

namespace telo::flvtool {

std::string DecimalText(double value) {
  char text[48];
  std::snprintf(text, sizeof(text), "%.3f", value);
  std::string s = text;
  const size_t dot = s.find('.');
  if (dot == std::string::npos) return s;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace telo::flvtool

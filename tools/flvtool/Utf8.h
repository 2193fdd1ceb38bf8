// Text the tool takes in and prints is UTF-8 on both platforms (the Windows program reads
// its command line as wide strings); the servers take wide strings. The conversions never
// pass through the ANSI code page.
#pragma once

#include <string>

#include "platform/Text.h"

namespace telo::flvtool {

OleString Utf8ToWide(const std::string& text);
std::string WideToUtf8(const OLECHAR* text, size_t chars);
inline std::string WideToUtf8(const OleString& text) { return WideToUtf8(text.data(), text.size()); }

}  // namespace telo::flvtool

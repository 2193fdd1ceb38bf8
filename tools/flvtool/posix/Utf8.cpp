// Natively the platform's ANSI code page is UTF-8.
#include "tools/flvtool/Utf8.h"

namespace telo::flvtool {

OleString Utf8ToWide(const std::string& text) { return AnsiToWide(text.data(), text.size()); }

std::string WideToUtf8(const OLECHAR* text, size_t chars) { return WideToAnsi(text, chars); }

}  // namespace telo::flvtool

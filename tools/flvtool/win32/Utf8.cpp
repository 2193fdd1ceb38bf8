/*
 * Converts between UTF-8 and UTF-16 in two calls: the first asks for the length, the second fills
 * a string of that size. Empty text returns early, because the Windows functions treat a length of
 * zero as an error.
 */
#include "tools/flvtool/Utf8.h"

#include <climits>

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

// The Windows functions take int lengths, and -1 would mean null-terminated text, so a larger size
// must not reach the cast.
int Length(size_t size) {
  if (size > static_cast<size_t>(INT_MAX)) throw ToolError(ExitCode::kUsage, "a text is too long");
  return static_cast<int>(size);
}

}  // namespace

OleString Utf8ToWide(const std::string& text) {
  if (text.empty()) return {};
  const int bytes = Length(text.size());
  const int chars = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
  OleString wide(static_cast<size_t>(chars), L'\0');
  if (chars > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, wide.data(), chars);
  return wide;
}

std::string WideToUtf8(const OLECHAR* text, size_t chars) {
  if (chars == 0) return {};
  const int count = Length(chars);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, count, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(bytes), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, count, narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

}  // namespace telo::flvtool

/*
 * Converts text between OLECHAR strings and the thread's ANSI code page, in two passes each way:
 * one call measures the result, the second fills a string of exactly that size.
 */
#include "platform/Text.h"

#include <climits>

namespace telo {

std::string WideToAnsi(const OLECHAR* text, size_t chars) {
  if (chars == 0) return {};
  // Keeps the int cast valid and leaves room in an int result for up to four bytes per input unit.
  if (chars > INT_MAX / 4) throw std::bad_alloc();
  const int n = static_cast<int>(chars);
  const int bytes = WideCharToMultiByte(CP_THREAD_ACP, 0, text, n, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_THREAD_ACP, 0, text, n, &out[0], bytes, nullptr, nullptr);
  return out;
}

OleString AnsiToWide(const char* text, size_t bytes) {
  size_t length = 0;
  while (length < bytes && text[length] != '\0') ++length;
  if (length == 0) return {};
  if (length > INT_MAX) throw std::bad_alloc();
  const int n = static_cast<int>(length);
  const int chars = MultiByteToWideChar(CP_THREAD_ACP, 0, text, n, nullptr, 0);
  if (chars <= 0) return {};
  OleString out(static_cast<size_t>(chars), OLECHAR(0));
  MultiByteToWideChar(CP_THREAD_ACP, 0, text, n, &out[0], chars);
  return out;
}

}  // namespace telo

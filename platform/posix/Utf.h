// UTF-8 and UTF-16 conversions for the stand-in's own use (the "ANSI" code page is UTF-8).
#pragma once

#include <string>

#include "WinText.h"

namespace telo::posix {

inline std::u16string Widen(const char* text, int bytes = -1) {
  if (!text) return {};
  const int chars = MultiByteToWideChar(CP_UTF8, 0, text, bytes, nullptr, 0);
  if (chars <= 0) return {};
  std::u16string out(static_cast<size_t>(chars), u'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, bytes, out.data(), chars);
  if (bytes < 0) out.pop_back();  // the terminator was converted too
  return out;
}

inline std::string Narrow(const char16_t* text, int chars = -1) {
  if (!text) return {};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, chars, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, chars, out.data(), bytes, nullptr, nullptr);
  if (chars < 0) out.pop_back();
  return out;
}

inline std::string Narrow(const std::u16string& text) {
  return text.empty() ? std::string() : Narrow(text.data(), static_cast<int>(text.size()));
}

}  // namespace telo::posix

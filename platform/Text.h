// Text crossing into and out of files and paths: wide strings converted through the
// calling thread's ANSI code page (UTF-8 on Linux).
#pragma once

#include <string>

#include "platform/win.h"

namespace telo {

using OleString = std::basic_string<OLECHAR>;

// Characters the code page cannot represent become its default character.
std::string WideToAnsi(const OLECHAR* text, size_t chars);
inline std::string WideToAnsi(const OleString& text) { return WideToAnsi(text.data(), text.size()); }

// Conversion stops at the first zero byte, as the platform's does for terminated input.
OleString AnsiToWide(const char* text, size_t bytes);

}  // namespace telo

/*
 * Converts text between UTF-8 and UTF-16 behind the two Win32 calls. Each call checks its
 * arguments, turns the input into code points one at a time, encodes them into a temporary string
 * and hands that to Deliver, which either reports the length or copies. Malformed input becomes
 * U+FFFD instead of failing the call, and the flags are ignored. The accepted code pages all take
 * the same path.
 */
#include "WinText.h"

#include <string>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i]; malformed input gives U+FFFD and consumes one byte.
char32_t DecodeUtf8(const unsigned char* text, size_t length, size_t& i) {
  const unsigned char b0 = text[i];
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra;
  char32_t cp;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3;
    cp = b0 & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  // The caller guarantees i < length, so the subtraction can't wrap. A cut-off E2 82 at the end
  // gives two replacements, one for each byte.
  if (static_cast<size_t>(extra) > length - i - 1) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char b = text[i + k];
    if ((b & 0xC0) != 0x80) {
      // Skips only the lead byte, so the byte that broke the sequence is decoded afresh: C3 41
      // gives U+FFFD and then A.
      ++i;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Smallest code point that needs this many continuation bytes. It rejects overlong forms such as
  // C0 80, which would otherwise decode to a zero character; the range test also refuses
  // surrogates.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600, whose top bits 0x3D and low bits 0x200 give D83D DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool KnownCodePage(UINT codePage) {
  return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == CP_UTF8;
}

// Copies a converted result out the Win32 way: size query with 0, failure when too small.
template <typename Char>
int Deliver(const std::basic_string<Char>& result, Char* out, int capacity) {
  // The Win32 length is an int, so a longer result would be cut by the cast below.
  if (result.size() > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int n = static_cast<int>(result.size());
  if (capacity == 0) return n;
  if (n > capacity) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Adds no terminator; one is present only if the converted input included it.
  result.copy(out, result.size());
  return n;
}

}  // namespace

extern "C" {

int WINAPI MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int bytes, LPWSTR wide, int wideChars) {
  // Empty input is refused, and other input yields at least one unit, so a return of 0 means
  // failure.
  if (!KnownCodePage(codePage) || text == nullptr || bytes == 0 || wideChars < 0 || (wideChars > 0 && !wide)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative length means null-terminated text, and the terminator is converted and counted too:
  // "abc" gives 4.
  const size_t length = bytes < 0 ? std::char_traits<char>::length(text) + 1 : static_cast<size_t>(bytes);
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  std::u16string out;
  // Enough for the whole result, since no UTF-8 sequence yields more UTF-16 units than it has
  // bytes.
  out.reserve(length);
  for (size_t i = 0; i < length;) AppendUtf16(out, DecodeUtf8(u, length, i));
  return Deliver(out, wide, wideChars);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideChars, LPSTR text, int bytes, LPCSTR,
                               LPBOOL usedDefault) {
  if (usedDefault) *usedDefault = FALSE;
  if (!KnownCodePage(codePage) || wide == nullptr || wideChars == 0 || bytes < 0 || (bytes > 0 && !text)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t length =
      wideChars < 0 ? std::char_traits<char16_t>::length(wide) + 1 : static_cast<size_t>(wideChars);
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    char32_t cp = wide[i];
    // The length is checked before the next unit is read, so a high surrogate at the end counts as
    // unpaired.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) {
      // Reverses AppendUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return Deliver(out, text, bytes);
}

}  // extern "C"

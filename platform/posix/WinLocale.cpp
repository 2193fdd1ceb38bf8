#include "WinLocale.h"

// Each thread starts in the user's locale; the default-locale aliases resolve as Windows
// resolves them.
namespace {

constexpr LCID kEnglishUnitedStates = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

thread_local LCID t_locale = kEnglishUnitedStates;

// Every identifier with a defined primary language and sublanguage counts as installed.
bool IsKnownLocale(LCID locale) {
  if (locale == LOCALE_INVARIANT) return true;
  const WORD language = LANGIDFROMLCID(locale);
  return (locale >> 16) == 0 && PRIMARYLANGID(language) != LANG_NEUTRAL && PRIMARYLANGID(language) < 0xa0 &&
         SUBLANGID(language) != SUBLANG_NEUTRAL && SUBLANGID(language) < 0x20;
}

}  // namespace

extern "C" {

LCID WINAPI GetUserDefaultLCID() { return kEnglishUnitedStates; }
LCID WINAPI GetSystemDefaultLCID() { return kEnglishUnitedStates; }

LCID WINAPI ConvertDefaultLocale(LCID locale) {
  switch (locale) {
    case LOCALE_INVARIANT: return locale;
    case LOCALE_SYSTEM_DEFAULT: return GetSystemDefaultLCID();
    case LOCALE_USER_DEFAULT:
    case LOCALE_NEUTRAL: return GetUserDefaultLCID();
    default: break;
  }
  const WORD language = LANGIDFROMLCID(locale);
  if (SUBLANGID(language) != SUBLANG_NEUTRAL) return locale;
  return MAKELCID(MAKELANGID(PRIMARYLANGID(language), SUBLANG_DEFAULT), SORTIDFROMLCID(locale));
}

LCID WINAPI GetThreadLocale() { return t_locale; }

BOOL WINAPI SetThreadLocale(LCID locale) {
  locale = ConvertDefaultLocale(locale);
  if (locale == t_locale) return TRUE;
  if (!IsKnownLocale(locale)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_locale = locale;
  return TRUE;
}

}  // extern "C"

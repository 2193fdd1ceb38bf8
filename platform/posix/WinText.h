// Code-page conversions. Every "ANSI" code page is UTF-8 here, as on a UTF-8 Linux system.
#pragma once

#include "WinTypes.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

extern "C" {
int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR wide, int wideChars);
int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideChars, LPSTR text, int bytes,
                               LPCSTR defaultChar, LPBOOL usedDefault);
}

// Loadable modules over the dynamic loader: an HMODULE is the module's dlopen handle.
// A module's string table is the array it exports as TeloStringTable.
#pragma once

#include "WinTypes.h"

#define MAX_PATH 260
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008

typedef INT_PTR(WINAPI* FARPROC)();

// One string of a module's table; the table ends with id 0. Text is in the ANSI code page.
struct TeloStringResource {
  UINT id;
  const char* text;
};
// Declared here so that a module's definition is exported whatever block it stands in.
extern "C" __attribute__((visibility("default"))) const TeloStringResource TeloStringTable[];

extern "C" {
HMODULE WINAPI LoadLibraryA(LPCSTR fileName);
HMODULE WINAPI LoadLibraryW(LPCWSTR fileName);
HMODULE WINAPI LoadLibraryExA(LPCSTR fileName, HANDLE reserved, DWORD flags);
HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
BOOL WINAPI FreeLibrary(HMODULE module);
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name);
HMODULE WINAPI GetModuleHandleA(LPCSTR name);
HMODULE WINAPI GetModuleHandleW(LPCWSTR name);
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD chars);
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD chars);
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bytes);
int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int chars);
}

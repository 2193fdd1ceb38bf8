// Win32 file calls over POSIX descriptors.
#pragma once

#include "WinTypes.h"

// Declares the file calls and constants that callers share with the POSIX implementation.
// CreateFileA or CreateFileW yields a handle for the read, write, seek and size calls, and
// CloseHandle ends it. Details of a failure are left in the calling thread's last error.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
// Tested as bits: both together open for reading and writing.
#define GENERIC_READ 0x80000000UL
#define GENERIC_WRITE 0x40000000UL
// Sharing modes are accepted but have no effect on the open.
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
// CREATE_NEW fails on an existing file, CREATE_ALWAYS empties it, and OPEN_ALWAYS keeps its
// contents.
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define MOVEFILE_REPLACE_EXISTING 0x00000001

extern "C" {
HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE templateFile);
// The name in UTF-8 for the POSIX call, whatever the thread's code page.
HANDLE WINAPI CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                          DWORD disposition, DWORD flags, HANDLE templateFile);
// TRUE with fewer bytes than asked means end of file. The overlapped argument is ignored, so reads
// block and use the file's own position.
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
DWORD WINAPI SetFilePointer(HANDLE file, LONG distanceLow, PLONG distanceHigh, DWORD method);
BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
BOOL WINAPI SetEndOfFile(HANDLE file);
BOOL WINAPI DeleteFileA(LPCSTR fileName);
BOOL WINAPI DeleteFileW(LPCWSTR fileName);
// Flags 0 (an existing target fails) or MOVEFILE_REPLACE_EXISTING; files only.
BOOL WINAPI MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags);
BOOL WINAPI FlushFileBuffers(HANDLE file);
BOOL WINAPI CloseHandle(HANDLE object);
}

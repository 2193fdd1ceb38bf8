// CFLVFile3's error table: each failure's number, HRESULT and message. The code reports
// through it and the tests read it; nothing else writes these values down.
#pragma once

#include <array>
#include <cstdint>

#include "platform/win.h"

namespace telo::server {

struct ErrorRow {
  int32_t number;
  uint32_t hr;
  const OLECHAR* message;
};

inline constexpr std::array<ErrorRow, 26> kErrorTable = {{
    {1, 0x80040301u, OLESTR("Busy error.")},
    {2, 0x80040302u, OLESTR("Memory error.")},
    {3, 0x80040303u, OLESTR("File access error.")},
    {4, 0x80040304u, OLESTR("File format error.")},
    {5, 0x80040305u, OLESTR("Video format unsupported.")},
    {6, 0x80040306u, OLESTR("Audio format unsupported.")},
    {7, 0x80040307u, OLESTR("Invalid operation.")},
    {8, 0x80040308u, OLESTR("Invalid argument.")},
    {9, 0x80040309u, OLESTR("Control not installed.")},
    {10, 0x8004030Au, OLESTR("Index out of range.")},
    {11, 0x80040401u, OLESTR("QuickTime container not correct.")},
    {12, 0x80040402u, OLESTR("QuickTime video description not correct.")},
    {13, 0x80040403u, OLESTR("QuickTime audio description not correct.")},
    {14, 0x80040404u, OLESTR("QuickTime audio codec not installed.")},
    {15, 0x80040405u, OLESTR("QuickTime video codec is not installed.")},
    {16, 0x80040501u, OLESTR("AVI container not correct.")},
    {17, 0x80040502u, OLESTR("ACM audio codec is not installed.")},
    {18, 0x80040503u, OLESTR("ACM video codec is not installed.")},
    {19, 0x80040601u, OLESTR("DVD content protected data.")},
    {20, 0x80040701u, OLESTR("Output Driver error.")},
    {21, 0x80040702u, OLESTR("Input Driver error.")},
    {22, 0x80040703u, OLESTR("Mixer Driver error.")},
    {23, 0x80040704u, OLESTR("Aspi Driver error.")},
    {24, 0x80040705u, OLESTR("The stream is closed or unavailable.")},
    {50, 0x8004030Cu, OLESTR("File Format Not Indetical")},
    {60, 0x8004030Eu, OLESTR("File Open is cancelled")},
}};

// What every number outside the table reports.
inline constexpr ErrorRow kUnexpectedError = {0, 0x80040300u, OLESTR("Unexpected error.")};

constexpr const ErrorRow& ErrorRowOf(int32_t number) noexcept {
  for (const ErrorRow& row : kErrorTable) {
    if (row.number == number) return row;
  }
  return kUnexpectedError;
}

// The row whose HRESULT `hr` is; null when no row has it.
constexpr const ErrorRow* ErrorRowWithHResult(HRESULT hr) noexcept {
  for (const ErrorRow& row : kErrorTable) {
    if (static_cast<HRESULT>(row.hr) == hr) return &row;
  }
  return nullptr;
}

}  // namespace telo::server

// HRESULT propagation: failures inside the system travel as HResultError and become
// HRESULTs again at the edge of an interface method, in exactly one helper.
#pragma once

#include <cstdint>
#include <exception>
#include <new>

#include "platform/win.h"

namespace telo {

// The one exception of the system: an HRESULT and, where the failure has one, the number
// of its row in the reporting class's error table (0: none; the HRESULT speaks for itself).
class HResultError : public std::exception {
 public:
  explicit HResultError(HRESULT hr, int32_t row = 0) noexcept : m_hr(hr), m_row(row) {}
  HRESULT Code() const noexcept { return m_hr; }
  int32_t Row() const noexcept { return m_row; }
  const char* what() const noexcept override { return "HRESULT failure"; }

 private:
  HRESULT m_hr;
  int32_t m_row;
};

[[noreturn]] inline void ThrowHResult(HRESULT hr) { throw HResultError(hr); }

inline void ThrowIfFailed(HRESULT hr) {
  if (FAILED(hr)) ThrowHResult(hr);
}

[[noreturn]] inline void ThrowOutOfMemory() { ThrowHResult(E_OUTOFMEMORY); }

// Call inside a catch (...) block: maps the exception in flight to an HRESULT.
inline HRESULT CurrentExceptionToHResult() noexcept {
  try {
    throw;
  } catch (const HResultError& e) {
    return e.Code();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

}  // namespace telo

#define TELO_RETURN_IF_FAILED(expr)          \
  do {                                       \
    const HRESULT telo_hr_ = (expr);         \
    if (FAILED(telo_hr_)) return telo_hr_;   \
  } while (0)

#define TELO_RETURN_HR_IF(hr, condition) \
  do {                                   \
    if (condition) return (hr);          \
  } while (0)

// The component's failures by their numbers in the server's error table. Inside the
// component they travel as HResultError carrying the row's HRESULT; the interface
// method's edge turns them back into the number for ReportError.
#pragma once

#include <cstdint>

#include "platform/HResult.h"
#include "platform/win.h"

namespace telo::component {

enum class ComponentError : int32_t {
  Memory = 2,
  FileFormat = 4,
  VideoFormatUnsupported = 5,
  VideoCodecNotInstalled = 15,
  OpenCancelled = 60,
};

// The HRESULT of the error table's row for `error`.
HRESULT HResultOf(ComponentError error) noexcept;

[[noreturn]] inline void ThrowError(ComponentError error) { ThrowHResult(HResultOf(error)); }

// The row whose HRESULT `hr` is, or `otherwise` for an HRESULT from elsewhere.
ComponentError ErrorOf(HRESULT hr, ComponentError otherwise) noexcept;

// Installs the error object and returns the row's HRESULT.
HRESULT Report(ComponentError error) noexcept;

}  // namespace telo::component

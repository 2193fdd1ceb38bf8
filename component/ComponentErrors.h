// The component's failures by their numbers in the error table (server/ErrorTable.h).
// Inside the component they travel as HResultError carrying the row's HRESULT and number.
#pragma once

#include <cstdint>

#include "platform/HResult.h"
#include "platform/win.h"

namespace telo::component {

enum class ComponentError : int32_t {
  None = 0,
  Memory = 2,
  FileAccess = 3,
  FileFormat = 4,
  VideoFormatUnsupported = 5,
  AudioFormatUnsupported = 6,
  InvalidOperation = 7,
  InvalidArgument = 8,
  IndexOutOfRange = 10,
  VideoCodecNotInstalled = 15,
  OpenCancelled = 60,
};

// The HRESULT of the error table's row for `error`.
HRESULT HResultOf(ComponentError error) noexcept;

[[noreturn]] void ThrowError(ComponentError error);

// The row whose HRESULT `hr` is, or `otherwise` for an HRESULT from elsewhere.
ComponentError ErrorOf(HRESULT hr, ComponentError otherwise) noexcept;

// Installs the error object and returns the row's HRESULT.
HRESULT Report(ComponentError error) noexcept;

}  // namespace telo::component

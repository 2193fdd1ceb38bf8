// The component's one failure model. Inside, failures travel as HResultError; a failure
// that names a row of the error table (server/ErrorTable.h) carries the row's number. At
// the edge of each interface method, Guarded turns whatever arrives into the HRESULT and
// error object a host sees, by the method's policy for failures from elsewhere (the
// media library, the platform).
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

// Installs the row's error object and returns its HRESULT; None is S_OK and installs nothing.
// The error object names the interface that failed, IFLVFile3 unless told.
HRESULT Report(ComponentError error) noexcept;
HRESULT Report(ComponentError error, REFIID iid) noexcept;

// What a failure that names no row becomes at a method's edge.
struct FailurePolicy {
  ComponentError otherwise = ComponentError::None;  // None: the HRESULT goes back as it is
  bool tableHResults = false;  // an HRESULT of one of the table's rows means that row
  bool outOfMemory = false;    // E_OUTOFMEMORY means the memory row
};

inline constexpr FailurePolicy kOpeningFailures{ComponentError::FileFormat, true, false};
inline constexpr FailurePolicy kCreatingFailures{ComponentError::None, false, true};
inline constexpr FailurePolicy kWritingFailures{ComponentError::FileAccess, false, false};
inline constexpr FailurePolicy kFinishingFailures{ComponentError::FileAccess, false, true};
inline constexpr FailurePolicy kSoundFailures{ComponentError::Memory, false, false};
inline constexpr FailurePolicy kPropertyFailures{ComponentError::None, false, false};

// The row a failure in flight reports under `policy`; None when it keeps its own HRESULT.
// Call inside a catch block.
ComponentError CurrentFailureRow(const FailurePolicy& policy) noexcept;

// The failure in flight as the host sees it. Call inside a catch block.
HRESULT ReportCurrentFailure(const FailurePolicy& policy) noexcept;

// An HRESULT from elsewhere, with an error object naming the class.
HRESULT ReportHResult(HRESULT hr) noexcept;

// Runs an interface method's body; exceptions never leave it.
template <typename Body>
HRESULT Guarded(const FailurePolicy& policy, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return ReportCurrentFailure(policy);
  }
}

}  // namespace telo::component

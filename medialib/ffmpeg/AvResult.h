// FFmpeg's negative error codes as HRESULTs, and allocation that fails by exception, so the
// backend's classes can build their state in straight lines and turn every failure into an
// HRESULT at their public methods.
#pragma once

extern "C" {
#include <libavutil/error.h>
}

#include "platform/HResult.h"
#include "platform/win.h"

namespace telo::medialib::av {

inline HRESULT ToHResult(int averror) noexcept {
  if (averror >= 0) return S_OK;
  if (averror == AVERROR(ENOMEM)) return E_OUTOFMEMORY;
  if (averror == AVERROR(EINVAL)) return E_INVALIDARG;
  if (averror == AVERROR(ENOSYS) || averror == AVERROR_DECODER_NOT_FOUND || averror == AVERROR_ENCODER_NOT_FOUND ||
      averror == AVERROR_PATCHWELCOME)
    return E_NOTIMPL;
  return E_FAIL;
}

// Returns the call's result when it is not an error, so counts pass through.
inline int Check(int averror) {
  if (averror < 0) ThrowHResult(ToHResult(averror));
  return averror;
}

// For the av*_alloc functions, which return null only when memory runs out.
template <typename T>
T* Allocated(T* p) {
  if (!p) ThrowOutOfMemory();
  return p;
}

}  // namespace telo::medialib::av

#include "component/ReportHResult.h"

#include "TeloFLVFile3.h"
#include "server/ErrorReporting.h"

namespace telo::component {

namespace {

// The messages are the table's own, chosen by what the code says went wrong.
const OLECHAR* MessageFor(HRESULT hr) noexcept {
  switch (hr) {
    case E_INVALIDARG:
    case E_POINTER: return OLESTR("Invalid argument.");
    case E_OUTOFMEMORY: return OLESTR("Memory error.");
    default: return OLESTR("Unexpected error.");
  }
}

}  // namespace

HRESULT ReportHResult(HRESULT hr) noexcept {
  if (SUCCEEDED(hr)) return hr;
  return server::SetComErrorInfo(CLSID_CFLVFile3, MessageFor(hr), IID_IFLVFile3, hr);
}

}  // namespace telo::component

/*
 * Turns failures into what a host sees. An exception caught at a method's edge is reduced to a row
 * of the error table by the method's policy; a row is then reported by its number, while a failure
 * left without one keeps its HRESULT and gets a message chosen from that code.
 */
#include "component/ComponentFailure.h"

#include "TeloFLVFile3.h"
#include "server/ErrorReporting.h"
#include "server/ErrorTable.h"

namespace telo::component {

namespace {

// The messages are the table's own, chosen by what the code says went wrong.
const OLECHAR* MessageFor(HRESULT hr) noexcept {
  switch (hr) {
    case E_INVALIDARG:
    case E_POINTER: return server::ErrorRowOf(static_cast<int32_t>(ComponentError::InvalidArgument)).message;
    case E_OUTOFMEMORY: return server::ErrorRowOf(static_cast<int32_t>(ComponentError::Memory)).message;
    default: return server::kUnexpectedError.message;
  }
}

// The order decides: a row named at the throw beats the policy, and the fallback comes last.
// E_OUTOFMEMORY with no row becomes Memory under kCreatingFailures but FileAccess under
// kWritingFailures, whose outOfMemory is false.
ComponentError RowOf(HRESULT hr, int32_t carried, const FailurePolicy& policy) noexcept {
  if (carried != 0) return static_cast<ComponentError>(carried);
  if (policy.tableHResults) {
    if (const server::ErrorRow* row = server::ErrorRowWithHResult(hr)) return static_cast<ComponentError>(row->number);
  }
  if (policy.outOfMemory && hr == E_OUTOFMEMORY) return ComponentError::Memory;
  return policy.otherwise;
}

}  // namespace

HRESULT HResultOf(ComponentError error) noexcept {
  return static_cast<HRESULT>(server::ErrorRowOf(static_cast<int32_t>(error)).hr);
}

void ThrowError(ComponentError error) { throw HResultError(HResultOf(error), static_cast<int32_t>(error)); }

HRESULT Report(ComponentError error) noexcept { return Report(error, IID_IFLVFile3); }

HRESULT Report(ComponentError error, REFIID iid) noexcept {
  return server::ReportError(static_cast<int32_t>(error), iid);
}

HRESULT ReportHResult(HRESULT hr) noexcept {
  if (SUCCEEDED(hr)) return hr;
  return server::SetComErrorInfo(CLSID_CFLVFile3, MessageFor(hr), IID_IFLVFile3, hr);
}

ComponentError CurrentFailureRow(const FailurePolicy& policy) noexcept {
  try {
    // Rethrows the exception being handled to learn its type; with none in flight this would end
    // the process.
    throw;
  } catch (const HResultError& e) {
    return RowOf(e.Code(), e.Row(), policy);
  } catch (...) {
    return RowOf(CurrentExceptionToHResult(), 0, policy);
  }
}

HRESULT ReportCurrentFailure(const FailurePolicy& policy) noexcept {
  const HRESULT hr = CurrentExceptionToHResult();
  const ComponentError row = CurrentFailureRow(policy);
  return row == ComponentError::None ? ReportHResult(hr) : Report(row);
}

}  // namespace telo::component

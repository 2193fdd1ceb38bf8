/*
 * Translates between ComponentError values and the server's error table. The enum's value is the
 * row number, so plain casts go both ways, and a thrown error carries both the row's HRESULT and
 * its number.
 */
#include "component/ComponentErrors.h"

#include "server/ErrorReporting.h"
#include "server/ErrorTable.h"

namespace telo::component {

HRESULT HResultOf(ComponentError error) noexcept {
  return static_cast<HRESULT>(server::ErrorRowOf(static_cast<int32_t>(error)).hr);
}

void ThrowError(ComponentError error) { throw HResultError(HResultOf(error), static_cast<int32_t>(error)); }

ComponentError ErrorOf(HRESULT hr, ComponentError otherwise) noexcept {
  const server::ErrorRow* row = server::ErrorRowWithHResult(hr);
  return row ? static_cast<ComponentError>(row->number) : otherwise;
}

HRESULT Report(ComponentError error) noexcept { return server::ReportError(static_cast<int32_t>(error)); }

}  // namespace telo::component

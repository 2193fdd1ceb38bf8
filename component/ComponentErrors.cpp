#include "component/ComponentErrors.h"

#include <array>

#include "server/ErrorReporting.h"

namespace telo::component {

namespace {

struct Row {
  ComponentError error;
  uint32_t hr;
};

constexpr std::array<Row, 5> kRows = {{
    {ComponentError::Memory, 0x80040302u},
    {ComponentError::FileFormat, 0x80040304u},
    {ComponentError::VideoFormatUnsupported, 0x80040305u},
    {ComponentError::VideoCodecNotInstalled, 0x80040405u},
    {ComponentError::OpenCancelled, 0x8004030Eu},
}};

}  // namespace

HRESULT HResultOf(ComponentError error) noexcept {
  for (const Row& row : kRows) {
    if (row.error == error) return static_cast<HRESULT>(row.hr);
  }
  return E_UNEXPECTED;
}

ComponentError ErrorOf(HRESULT hr, ComponentError otherwise) noexcept {
  for (const Row& row : kRows) {
    if (static_cast<HRESULT>(row.hr) == hr) return row.error;
  }
  return otherwise;
}

HRESULT Report(ComponentError error) noexcept { return server::ReportError(static_cast<int32_t>(error)); }

}  // namespace telo::component

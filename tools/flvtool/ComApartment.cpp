#include "tools/flvtool/ComApartment.h"

#include "platform/win.h"
#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {

ComApartment::ComApartment() {
  const HRESULT hr = CoInitialize(nullptr);
  if (FAILED(hr)) throw ToolError(ExitCode::kSetup, "CoInitialize failed (HRESULT " + HexResult(hr) + ")", hr);
}

ComApartment::~ComApartment() { CoUninitialize(); }

}  // namespace telo::flvtool

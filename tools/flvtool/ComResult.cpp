#include "tools/flvtool/ComResult.h"

#include <cstdio>

#include "platform/Resources.h"
#include "tools/flvtool/ToolError.h"
#include "tools/flvtool/Utf8.h"

namespace telo::flvtool {
namespace {

std::string TakeErrorDescription() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.put()) != S_OK || !info) return {};
  UniqueBstr description;
  if (FAILED(info->GetDescription(description.put())) || !description.get()) return {};
  return WideToUtf8(description.get(), description.length());
}

}  // namespace

std::string HexResult(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(static_cast<uint32_t>(hr)));
  return text;
}

void ClearErrorInfo() noexcept { SetErrorInfo(0, nullptr); }

void CheckComCall(HRESULT hr, const char* call) {
  if (SUCCEEDED(hr)) return;
  std::string description = TakeErrorDescription();
  if (description.empty()) description = "failed";
  throw ToolError(ExitCode::kComponent, std::string(call) + ": " + description + " (HRESULT " + HexResult(hr) + ")",
                  hr);
}

}  // namespace telo::flvtool

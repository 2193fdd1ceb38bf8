#include "server/ErrorReporting.h"

#include "platform/Resources.h"
#include "platform/Text.h"
#include "server/Module.h"
#include "TeloFLVFile3.h"

namespace telo::server {

namespace {

constexpr UINT kLastStringNumber = 0xFFFF;
constexpr int kStringBufferBytes = 1024;
constexpr uint32_t kErrorBase = 0x80040000u;

struct ErrorRow {
  uint32_t hr;
  const OLECHAR* message;
};

ErrorRow LookUpError(uint32_t number) noexcept {
  switch (number) {
    case 1: return {0x80040301u, OLESTR("Busy error.")};
    case 2: return {0x80040302u, OLESTR("Memory error.")};
    case 3: return {0x80040303u, OLESTR("File access error.")};
    case 4: return {0x80040304u, OLESTR("File format error.")};
    case 5: return {0x80040305u, OLESTR("Video format unsupported.")};
    case 6: return {0x80040306u, OLESTR("Audio format unsupported.")};
    case 7: return {0x80040307u, OLESTR("Invalid operation.")};
    case 8: return {0x80040308u, OLESTR("Invalid argument.")};
    case 9: return {0x80040309u, OLESTR("Control not installed.")};
    case 10: return {0x8004030Au, OLESTR("Index out of range.")};
    case 11: return {0x80040401u, OLESTR("QuickTime container not correct.")};
    case 12: return {0x80040402u, OLESTR("QuickTime video description not correct.")};
    case 13: return {0x80040403u, OLESTR("QuickTime audio description not correct.")};
    case 14: return {0x80040404u, OLESTR("QuickTime audio codec not installed.")};
    case 15: return {0x80040405u, OLESTR("QuickTime video codec is not installed.")};
    case 16: return {0x80040501u, OLESTR("AVI container not correct.")};
    case 17: return {0x80040502u, OLESTR("ACM audio codec is not installed.")};
    case 18: return {0x80040503u, OLESTR("ACM video codec is not installed.")};
    case 19: return {0x80040601u, OLESTR("DVD content protected data.")};
    case 20: return {0x80040701u, OLESTR("Output Driver error.")};
    case 21: return {0x80040702u, OLESTR("Input Driver error.")};
    case 22: return {0x80040703u, OLESTR("Mixer Driver error.")};
    case 23: return {0x80040704u, OLESTR("Aspi Driver error.")};
    case 24: return {0x80040705u, OLESTR("The stream is closed or unavailable.")};
    case 50: return {0x8004030Cu, OLESTR("File Format Not Indetical")};
    case 60: return {0x8004030Eu, OLESTR("File Open is cancelled")};
    default: return {0x80040300u, OLESTR("Unexpected error.")};
  }
}

// The module's string, widened with the thread's code page; raises E_OUTOFMEMORY.
OleString LoadDescription(UINT number) {
  char text[kStringBufferBytes];
  const int bytes = number <= kLastStringNumber ? LoadStringA(ModuleInstance(), number, text, kStringBufferBytes) : 0;
  if (bytes <= 0) return OLESTR("Unknown Error");
  OleString wide = AnsiToWide(text, static_cast<size_t>(bytes));
  if (wide.empty()) ThrowOutOfMemory();
  return wide;
}

// An unregistered class leaves the source unset.
void SetSource(ICreateErrorInfo* info, REFCLSID clsid) noexcept {
  UniqueCoTaskMem<OLECHAR> progId;
  if (SUCCEEDED(ProgIDFromCLSID(clsid, progId.put())) && progId.get()) info->SetSource(progId.get());
}

// Without an error object the caller still returns its failure.
void InstallErrorObject(REFCLSID clsid, const OLECHAR* description, REFIID iid) noexcept {
  ComPtr<ICreateErrorInfo> create;
  if (FAILED(CreateErrorInfo(create.put()))) return;
  create->SetGUID(iid);
  SetSource(create.get(), clsid);
  create->SetDescription(const_cast<LPOLESTR>(description));
  ComPtr<IErrorInfo> info;
  if (SUCCEEDED(create.QueryTo(IID_IErrorInfo, info))) SetErrorInfo(0, info.get());
}

}  // namespace

HRESULT SetComErrorInfo(REFCLSID clsid, const OLECHAR* description, REFIID iid, HRESULT hr) noexcept {
  InstallErrorObject(clsid, description, iid);
  return hr == 0 ? DISP_E_EXCEPTION : hr;
}

HRESULT SetComErrorInfo(REFCLSID clsid, UINT stringNumber, REFIID iid, HRESULT hr) noexcept {
  try {
    const OleString description = LoadDescription(stringNumber);
    if (hr == 0) hr = static_cast<HRESULT>(kErrorBase + stringNumber);
    return SetComErrorInfo(clsid, description.c_str(), iid, hr);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT ReportError(int32_t number) noexcept {
  if (number == 0) return S_OK;
  const ErrorRow row = LookUpError(static_cast<uint32_t>(number));
  return SetComErrorInfo(CLSID_CFLVFile3, row.message, IID_IFLVFile3, static_cast<HRESULT>(row.hr));
}

HRESULT ReportCodecError(int32_t number) noexcept {
  return SetComErrorInfo(CLSID_CTeloExternalCodec, static_cast<UINT>(number), GUID_NULL, 0);
}

}  // namespace telo::server

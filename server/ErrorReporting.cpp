/*
 * Turns error numbers into a failure HRESULT plus an error object on the calling thread.
 * ReportError takes the HRESULT and text from the error table, while ReportCodecError uses the
 * number as a string resource and derives the HRESULT from it. Both end in the text form of
 * SetComErrorInfo, which installs the object and returns the code for the method to pass on.
 */
#include "server/ErrorReporting.h"

#include "platform/Resources.h"
#include "platform/Text.h"
#include "platform/ThreadErrorInfo.h"
#include "server/ErrorTable.h"
#include "server/Module.h"
#include "TeloFLVFile3.h"

namespace telo::server {

namespace {

constexpr UINT kLastStringNumber = 0xFFFF;
constexpr int kStringBufferBytes = 1024;
constexpr uint32_t kErrorBase = 0x80040000u;

// The module's string, widened with the thread's code page; raises E_OUTOFMEMORY.
OleString LoadDescription(UINT number) {
  char text[kStringBufferBytes];
  // String resource numbers are 16-bit, so a larger one is not looked up and takes the fallback
  // text.
  const int bytes = number <= kLastStringNumber ? LoadStringA(ModuleInstance(), number, text, kStringBufferBytes) : 0;
  if (bytes <= 0) return OLESTR("Unknown Error");
  OleString wide = AnsiToWide(text, static_cast<size_t>(bytes));
  // The source has at least one byte here, so an empty result can only mean that the conversion
  // failed.
  if (wide.empty()) ThrowOutOfMemory();
  return wide;
}

// The source is the class's registered ProgID; an unregistered class leaves it unset.
void InstallErrorObject(REFCLSID clsid, const OLECHAR* description, REFIID iid) noexcept {
  UniqueCoTaskMem<OLECHAR> progId;
  // The error object is still installed, just without a source.
  if (FAILED(ProgIDFromCLSID(clsid, progId.put()))) progId.reset();
  SetThreadErrorInfo(progId.get(), description, iid);
}

}  // namespace

HRESULT SetComErrorInfo(REFCLSID clsid, const OLECHAR* description, REFIID iid, HRESULT hr) noexcept {
  InstallErrorObject(clsid, description, iid);
  return hr == 0 ? DISP_E_EXCEPTION : hr;
}

HRESULT SetComErrorInfo(REFCLSID clsid, UINT stringNumber, REFIID iid, HRESULT hr) noexcept {
  try {
    const OleString description = LoadDescription(stringNumber);
    // String 5 gives 0x80040005. A nonzero hr from the caller is kept.
    if (hr == 0) hr = static_cast<HRESULT>(kErrorBase + stringNumber);
    return SetComErrorInfo(clsid, description.c_str(), iid, hr);
  } catch (...) {
    // Only loading the text can throw, so on this path no new error object has been installed.
    return E_OUTOFMEMORY;
  }
}

HRESULT ReportError(int32_t number) noexcept { return ReportError(number, IID_IFLVFile3); }

HRESULT ReportError(int32_t number, REFIID iid) noexcept {
  if (number == 0) return S_OK;
  // Number 10 gives 0x8004030A and "Index out of range."; a number not in the table, such as 30,
  // gives 0x80040300 and "Unexpected error."
  const ErrorRow& row = ErrorRowOf(number);
  return SetComErrorInfo(CLSID_CFLVFile3, row.message, iid, static_cast<HRESULT>(row.hr));
}

HRESULT ReportCodecError(int32_t number) noexcept {
  // The hr of 0 asks SetComErrorInfo to derive the code from the number. Zero is not treated as
  // success here, unlike in ReportError.
  return SetComErrorInfo(CLSID_CTeloExternalCodec, static_cast<UINT>(number), GUID_NULL, 0);
}

}  // namespace telo::server

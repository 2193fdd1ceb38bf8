// COM error objects for the two classes: the failure HRESULT a method returns, and an
// IErrorInfo on the calling thread naming the class, the interface and a description.
#pragma once

#include <cstdint>

#include "platform/win.h"

namespace telo::server {

// The description is either text or the number of a string in the module's string
// table (numbers above 0xFFFF name no string and give "Unknown Error"). An HRESULT of 0
// becomes 0x80040000 + the string number; 0 with text is returned as DISP_E_EXCEPTION.
HRESULT SetComErrorInfo(REFCLSID clsid, const OLECHAR* description, REFIID iid, HRESULT hr) noexcept;
HRESULT SetComErrorInfo(REFCLSID clsid, UINT stringNumber, REFIID iid, HRESULT hr) noexcept;

// CFLVFile3's failure exit: its error table; 0 is S_OK and leaves the thread's error slot alone.
// `iid` is the interface that failed (IFLVFile3 unless told).
HRESULT ReportError(int32_t number) noexcept;
HRESULT ReportError(int32_t number, REFIID iid) noexcept;

// CTeloExternalCodec's failure exit: 0x80040000 + number, described by string `number`.
HRESULT ReportCodecError(int32_t number) noexcept;

}  // namespace telo::server

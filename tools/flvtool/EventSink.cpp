/*
 * Implements the event interface by hand as a reference-counted IDispatch object. Invoke accepts a
 * single member, unpacks its arguments, passes the percent to the callback and writes a request to
 * cancel back through the Cancel reference. Type information and name lookup are not offered, so a
 * caller has to use the fixed DISPID.
 */
#include "tools/flvtool/EventSink.h"

namespace telo::flvtool {
namespace {

constexpr DISPID kProcessVideoFile = 1;

// Arguments arrive last first: Cancel (VT_I2 by reference), Percent, ID.
SHORT* CancelOf(const DISPPARAMS& params) {
  // Relies on ReadPercent having checked that there are three arguments. Null means that Cancel
  // came in another form, and a request to cancel is then dropped.
  const VARIANT& cancel = params.rgvarg[0];
  return cancel.vt == (VT_I2 | VT_BYREF) ? cancel.piVal : nullptr;
}

bool ReadPercent(const DISPPARAMS& params, LONG& percent) {
  if (params.cArgs != 3 || !params.rgvarg) return false;
  const VARIANT& value = params.rgvarg[1];
  switch (value.vt) {
    case VT_I4:
      percent = value.lVal;
      return true;
    case VT_I2:
      percent = value.iVal;
      return true;
    default:
      return false;
  }
}

}  // namespace

ComPtr<EventSink> EventSink::Create(Progress progress) {
  // The count starts at 1 and Attach takes that reference over, so no AddRef is needed.
  return ComPtr<EventSink>::Attach(new EventSink(std::move(progress)));
}

HRESULT EventSink::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID__IFLVFile3Events) return E_NOINTERFACE;
  *object = static_cast<_IFLVFile3Events*>(this);
  AddRef();
  return S_OK;
}

ULONG EventSink::AddRef() { return static_cast<ULONG>(++m_references); }

ULONG EventSink::Release() {
  // Kept in a local, as the member is gone after the delete.
  const LONG left = --m_references;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT EventSink::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  if (id != kProcessVideoFile) return DISP_E_MEMBERNOTFOUND;
  if (!(flags & DISPATCH_METHOD) || !params) return DISP_E_BADPARAMCOUNT;
  return OnProcessVideoFile(*params);
}

HRESULT EventSink::OnProcessVideoFile(const DISPPARAMS& params) {
  LONG percent = 0;
  if (!ReadPercent(params, percent)) return DISP_E_BADPARAMCOUNT;
  // Recorded before the callback runs, so an event whose callback throws is still counted.
  ++m_events;
  m_lastPercent = percent;
  bool cancel = false;
  try {
    if (m_progress) cancel = m_progress(percent);
  } catch (...) {
    return E_UNEXPECTED;  // exceptions do not cross the interface
  }
  SHORT* flag = CancelOf(params);
  if (cancel && flag) *flag = VARIANT_TRUE;
  return S_OK;
}

}  // namespace telo::flvtool

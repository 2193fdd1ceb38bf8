/*
 * Records the progress events a file sends and answers them as the test's fields say. Connect
 * finds the file's event connection point, hands the sink over and returns the cookie that
 * Disconnect needs to end that same connection. In between, Invoke checks the arguments of an
 * event, stores it, and then fails or writes Cancel.
 */
#include "ProgressSink.h"

#include <gtest/gtest.h>

namespace telo::test {

HRESULT ProgressSink::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != DIID__IFLVFile3Events) return E_NOINTERFACE;
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT ProgressSink::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT ProgressSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  *info = nullptr;
  return E_NOTIMPL;
}

HRESULT ProgressSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

HRESULT ProgressSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  EXPECT_EQ(id, 1);
  // Automation passes arguments last first, so rgvarg[0] is Cancel, rgvarg[1] Percent and
  // rgvarg[2] the ID. Cancel has to come by reference, because the sink's answer goes back through
  // it.
  if (!params || params->cArgs != 3 || params->rgvarg[0].vt != (VT_I2 | VT_BYREF) || params->rgvarg[1].vt != VT_I4 ||
      params->rgvarg[2].vt != VT_I4) {
    ADD_FAILURE() << "ProcessVideoFile without (ID, Percent, Cancel)";
    return DISP_E_BADPARAMCOUNT;
  }
  SHORT* cancel = params->rgvarg[0].piVal;
  // Recorded before Cancel can be overwritten, so cancelSeen holds the caller's value. An event
  // whose Invoke then fails is in the list too, with Cancel left untouched.
  events.push_back({params->rgvarg[2].lVal, params->rgvarg[1].lVal, *cancel});
  if (failInvoke) return E_FAIL;
  // With cancelFrom 50, an event at 49 percent leaves Cancel alone and one at 50 writes
  // cancelWith.
  if (setCancel && params->rgvarg[1].lVal >= cancelFrom) *cancel = cancelWith;
  return S_OK;
}

DWORD ProgressSink::Connect(IFLVFile3* file) {
  ComPtr<IConnectionPointContainer> container;
  EXPECT_EQ(file->QueryInterface(IID_IConnectionPointContainer, container.put_void()), S_OK);
  ComPtr<IConnectionPoint> point;
  EXPECT_EQ(container->FindConnectionPoint(DIID__IFLVFile3Events, point.put()), S_OK);
  DWORD cookie = 0;
  EXPECT_EQ(point->Advise(static_cast<IDispatch*>(this), &cookie), S_OK);
  return cookie;
}

void ProgressSink::Disconnect(IFLVFile3* file, DWORD cookie) {
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(file->QueryInterface(IID_IConnectionPointContainer, container.put_void()), S_OK);
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(DIID__IFLVFile3Events, point.put()), S_OK);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
}

}  // namespace telo::test

// An _IFLVFile3Events sink as a host writes one: records each ProcessVideoFile it gets and
// can cancel the open or fail its Invoke.
#pragma once

#include <functional>
#include <vector>

#include "TeloFLVFile3.h"
#include "platform/Resources.h"

namespace telo::test {

struct ProgressEvent {
  LONG id;
  LONG percent;
  SHORT cancelSeen;  // the Cancel value when the sink was called
};

class ProgressSink final : public IDispatch {
 public:
  // What the sink does on each event: the value it leaves in Cancel (or keeps it), or a
  // failing Invoke.
  SHORT cancelWith = 0;
  bool setCancel = false;
  LONG cancelFrom = 0;  // Cancel is set only from this percent on
  bool failInvoke = false;
  std::vector<ProgressEvent> events;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override;

  // Connects to the file's event point; the connection ends with the returned cookie.
  DWORD Connect(IFLVFile3* file);
  void Disconnect(IFLVFile3* file, DWORD cookie);
  ULONG References() const { return m_refs; }

 private:
  ULONG m_refs = 1;  // the test's own, on the stack
};

}  // namespace telo::test

// The tool's sink for _IFLVFile3Events: receives ProcessVideoFile while a file opens and
// hands the percent to a callback, which answers whether to cancel the opening.
#pragma once

#include <functional>

#include "TeloFLVFile3.h"
#include "platform/Resources.h"

namespace telo::flvtool {

class EventSink final : public _IFLVFile3Events {
 public:
  using Progress = std::function<bool(LONG percent)>;  // true: cancel

  // A new sink with one reference, owned by the result.
  static ComPtr<EventSink> Create(Progress progress);

  LONG Events() const noexcept { return m_events; }
  LONG LastPercent() const noexcept { return m_lastPercent; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argumentError) override;

 private:
  explicit EventSink(Progress progress) : m_progress(std::move(progress)) {}
  ~EventSink() = default;

  HRESULT OnProcessVideoFile(const DISPPARAMS& params);

  LONG m_references = 1;
  LONG m_events = 0;
  LONG m_lastPercent = 0;
  Progress m_progress;
};

}  // namespace telo::flvtool

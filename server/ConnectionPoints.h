// The two connection points of CFLVFile3 (IPropertyNotifySink, then _IFLVFile3Events),
// held inside the container: their references are the container's.
#pragma once

#include <vector>

#include "platform/Resources.h"
#include "platform/win.h"
#include "TeloFLVFile3.h"

namespace telo::server {

// One outgoing interface: a slot array of connected sinks (cookie = slot index + 1).
class CConnectionPoint final : public IConnectionPoint {
 public:
  // The container is not owned; the point lives inside it.
  CConnectionPoint(IUnknown* container, const IID& iid) noexcept : m_container(container), m_iid(iid) {}
  CConnectionPoint(const CConnectionPoint&) = delete;
  CConnectionPoint& operator=(const CConnectionPoint&) = delete;
  ~CConnectionPoint();

  // IUnknown: the reference count is the container's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IConnectionPoint
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

  const IID& Iid() const noexcept { return m_iid; }
  size_t SlotCount() const noexcept { return m_slots.size(); }
  // The sink in a slot, queried for the point's interface; empty for a free slot.
  ComPtr<IUnknown> SinkAt(size_t slot) const noexcept;

 private:
  void ReleaseAll() noexcept;
  HRESULT FreeSlot(size_t* slot) noexcept;

  IUnknown* m_container;
  IID m_iid;
  std::vector<ComPtr<IUnknown>> m_slots;
};

class CConnectionPointSet {
 public:
  // `container` is the controlling unknown of the object holding the set; not AddRef'd.
  explicit CConnectionPointSet(IUnknown* container) noexcept;
  CConnectionPointSet(const CConnectionPointSet&) = delete;
  CConnectionPointSet& operator=(const CConnectionPointSet&) = delete;
  ~CConnectionPointSet() = default;  // the points release their sinks

  // The container's IConnectionPointContainer methods.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) noexcept;
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) noexcept;

  // ProcessVideoFile to every _IFLVFile3Events sink in slot order; all of them share
  // *cancel. Returns the last failing Invoke's HRESULT, else S_OK.
  HRESULT FireProcessVideoFile(LONG id, LONG percent, SHORT* cancel) noexcept;

 private:
  CConnectionPoint m_propertyNotify;
  CConnectionPoint m_events;
};

}  // namespace telo::server

// Standard enumerators over a snapshot taken when they are made: the items are
// AddRef'd by the snapshot, shared with clones, and handed out with new references.
// A live enumerator holds a module lock, as the server's objects do.
#pragma once

#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "platform/Resources.h"
#include "platform/win.h"
#include "server/Module.h"
#include "TeloFLVFile3.h"

namespace telo::server {

// The ComPtr keeps the sink alive for as long as a snapshot holds it, even if the sink is
// disconnected in the meantime.
struct ConnectionItem {
  ComPtr<IUnknown> sink;
  DWORD cookie;
};

inline void CopyOut(const ConnectionItem& from, CONNECTDATA* to) noexcept {
  from.sink.CopyTo(&to->pUnk);
  to->dwCookie = from.cookie;
}
inline void CopyOut(const ComPtr<IConnectionPoint>& from, IConnectionPoint** to) noexcept { from.CopyTo(to); }

// One implementation serves both enumerators; the CopyOut overload for Item decides how an element
// is handed out. Clones share the const item vector and differ only in m_position, so moving one
// does not disturb another.
template <typename Interface, typename Element, typename Item>
class CSnapshotEnum final : public Interface {
 public:
  using Items = std::vector<Item>;

  // The object starts with a count of 1, which becomes the caller's reference, so no AddRef
  // follows.
  static HRESULT Create(const IID& iid, std::shared_ptr<const Items> items, size_t position,
                        Interface** out) noexcept {
    *out = new (std::nothrow) CSnapshotEnum(iid, std::move(items), position);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != m_iid) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG refs = --m_refs;
    // The count is returned from the local because the members are gone after the delete.
    if (refs == 0) delete this;
    return refs;
  }

  HRESULT STDMETHODCALLTYPE Next(ULONG count, Element* elements, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    // Without `fetched` the caller could not learn of a short count, so null is accepted only when
    // one element is asked for.
    if (!elements || (!fetched && count != 1)) return E_POINTER;
    ULONG copied = 0;
    // With 3 items and m_position 2, Next(5) copies one element, reports 1 and returns S_FALSE.
    for (; copied < count && m_position < m_items->size(); ++copied) CopyOut((*m_items)[m_position++], &elements[copied]);
    if (fetched) *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    // Next and Skip never move m_position past the end, so this subtraction cannot wrap. With 2
    // items left, Skip(5) moves by 2 and returns S_FALSE.
    const size_t left = m_items->size() - m_position;
    const size_t skipped = count < left ? count : left;
    m_position += skipped;
    return skipped == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    m_position = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(Interface** clone) override {
    if (!clone) return E_POINTER;
    *clone = nullptr;
    // The clone starts at the current position, not at the beginning.
    return Create(m_iid, m_items, m_position, clone);
  }

 private:
  CSnapshotEnum(const IID& iid, std::shared_ptr<const Items> items, size_t position) noexcept
      : m_iid(iid), m_items(std::move(items)), m_position(position) {
    ModuleLock();
  }
  ~CSnapshotEnum() { ModuleUnlock(); }

  std::atomic<ULONG> m_refs{1};
  IID m_iid;
  std::shared_ptr<const Items> m_items;
  size_t m_position;
};

using CEnumConnections = CSnapshotEnum<IEnumConnections, CONNECTDATA, ConnectionItem>;
using CEnumConnectionPoints = CSnapshotEnum<IEnumConnectionPoints, IConnectionPoint*, ComPtr<IConnectionPoint>>;

}  // namespace telo::server

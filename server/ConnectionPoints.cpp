/*
 * Keeps the sinks connected to an object's two outgoing interfaces and calls the event sinks.
 * Advise queries a sink for the point's interface and stores the result in a slot; the slot number
 * gives the cookie that Unadvise and the connection enumerator use. Firing walks the slots of the
 * events point and invokes each sink through IDispatch. Sinks are outside code that may call back
 * in, so slots are emptied before a release and read afresh during a firing. The code takes no
 * lock around the slots.
 */
#include "server/ConnectionPoints.h"

#include <limits>
#include <utility>

#include "server/ConnectionEnumerators.h"

namespace telo::server {

namespace {

constexpr size_t kFirstSlotCount = 4;
constexpr DISPID kProcessVideoFile = 1;

// The event's parameters are id, percent and cancel, so id goes in args[2] and cancel in args[0].
// The cancel argument is passed by reference: the sink writes straight into the caller's SHORT,
// which must stay valid for the whole call.
HRESULT InvokeProcessVideoFile(IDispatch* sink, LONG id, LONG percent, SHORT* cancel) noexcept {
  // Reverse order, as Invoke expects; none of the three owns anything.
  VARIANTARG args[3];
  for (VARIANTARG& arg : args) VariantInit(&arg);
  args[0].vt = VT_I2 | VT_BYREF;
  args[0].piVal = cancel;
  args[1].vt = VT_I4;
  args[1].lVal = percent;
  args[2].vt = VT_I4;
  args[2].lVal = id;
  DISPPARAMS params = {args, nullptr, 3, 0};
  UniqueVariant result;
  UniqueExcepInfo exception;  // frees what the sink put there
  UINT argumentError = 0;
  return sink->Invoke(kProcessVideoFile, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, result.put(),
                      exception.get(), &argumentError);
}

}  // namespace

CConnectionPoint::~CConnectionPoint() { ReleaseAll(); }

HRESULT CConnectionPoint::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return E_NOINTERFACE;
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

// A client that holds only the point therefore keeps the whole container alive, and the point
// never deletes itself.
ULONG CConnectionPoint::AddRef() { return m_container->AddRef(); }
ULONG CConnectionPoint::Release() { return m_container->Release(); }

HRESULT CConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = m_iid;
  return S_OK;
}

HRESULT CConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = nullptr;
  return m_container->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container));
}

// What is stored is the interface returned by the query, not the pointer passed in;
// FireProcessVideoFile relies on this when it casts a stored sink to IDispatch. The same sink may
// connect twice and then gets two cookies.
HRESULT CConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  ComPtr<IUnknown> queried;
  if (FAILED(sink->QueryInterface(m_iid, queried.put_void()))) return CONNECT_E_CANNOTCONNECT;
  size_t slot = 0;
  // The slot is chosen after the query, because the sink's QueryInterface may itself call Advise
  // and take a slot.
  TELO_RETURN_IF_FAILED(FreeSlot(&slot));
  m_slots[slot] = std::move(queried);
  *cookie = static_cast<DWORD>(slot + 1);
  return S_OK;
}

HRESULT CConnectionPoint::Unadvise(DWORD cookie) {
  // Zero is tested first, since cookie - 1 would wrap. The array is not shrunk, so the other
  // cookies stay valid, but a freed cookie can be given to a later sink.
  if (cookie == 0 || cookie > m_slots.size() || !m_slots[cookie - 1]) return CONNECT_E_NOCONNECTION;
  // Out of the slot before the release, which may call back into the point.
  ComPtr<IUnknown> sink = std::move(m_slots[cookie - 1]);
  return S_OK;
}

HRESULT CConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (!connections) return E_POINTER;
  *connections = nullptr;
  try {
    auto items = std::make_shared<CEnumConnections::Items>();
    // Free slots are left out while cookies keep their slot numbers: sinks in slots 0 and 2 are
    // listed with cookies 1 and 3.
    for (size_t slot = 0; slot < m_slots.size(); ++slot)
      if (m_slots[slot]) items->push_back({m_slots[slot], static_cast<DWORD>(slot + 1)});
    return CEnumConnections::Create(IID_IEnumConnections, std::move(items), 0, connections);
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

ComPtr<IUnknown> CConnectionPoint::SinkAt(size_t slot) const noexcept {
  // Returned by value, so the caller holds its own reference even if the slot is emptied
  // meanwhile.
  return slot < m_slots.size() ? m_slots[slot] : ComPtr<IUnknown>();
}

void CConnectionPoint::ReleaseAll() noexcept {
  // The sinks are released when the local vector goes out of scope. By then m_slots is empty, so a
  // sink that calls back finds no connection.
  std::vector<ComPtr<IUnknown>> sinks = std::move(m_slots);
  m_slots.clear();
}

// The first empty slot, growing the array (4, then doubling) when every slot is taken.
HRESULT CConnectionPoint::FreeSlot(size_t* slot) noexcept {
  for (size_t i = 0; i < m_slots.size(); ++i) {
    if (!m_slots[i]) {
      *slot = i;
      return S_OK;
    }
  }
  const size_t used = m_slots.size();
  // Cookies are DWORDs: the array never outgrows them.
  if (used > std::numeric_limits<DWORD>::max() / 2 - 1) return CONNECT_E_ADVISELIMIT;
  try {
    // The first added slot has the old size as its index: with 4 slots taken the array grows to 8
    // and slot 4 is used, giving cookie 5.
    m_slots.resize(used == 0 ? kFirstSlotCount : used * 2);
  } catch (...) {
    return CONNECT_E_ADVISELIMIT;
  }
  *slot = used;
  return S_OK;
}

// Both points get the same uncounted container pointer; a counted one would make the container
// keep itself alive.
CConnectionPointSet::CConnectionPointSet(IUnknown* container) noexcept
    : m_propertyNotify(container, IID_IPropertyNotifySink), m_events(container, DIID__IFLVFile3Events) {}

HRESULT CConnectionPointSet::EnumConnectionPoints(IEnumConnectionPoints** points) noexcept {
  if (!points) return E_POINTER;
  *points = nullptr;
  try {
    auto items = std::make_shared<CEnumConnectionPoints::Items>();
    // A reference to a point is a reference to the container, so a live enumerator keeps the
    // container alive too.
    items->emplace_back(&m_propertyNotify);
    items->emplace_back(&m_events);
    return CEnumConnectionPoints::Create(IID_IEnumConnectionPoints, std::move(items), 0, points);
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

HRESULT CConnectionPointSet::FindConnectionPoint(REFIID iid, IConnectionPoint** point) noexcept {
  if (!point) return E_POINTER;
  *point = nullptr;
  for (CConnectionPoint* candidate : {&m_propertyNotify, &m_events}) {
    if (candidate->Iid() == iid) {
      *point = candidate;
      candidate->AddRef();
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

HRESULT CConnectionPointSet::FireProcessVideoFile(LONG id, LONG percent, SHORT* cancel) noexcept {
  HRESULT result = S_OK;
  // Sinks that connect during the firing wait for the next one.
  const size_t slots = m_events.SlotCount();
  for (size_t slot = 0; slot < slots; ++slot) {
    // The slot is read at each turn because an earlier sink may have disconnected this one. The
    // local reference keeps the sink alive if it disconnects itself inside the call.
    const ComPtr<IUnknown> sink = m_events.SinkAt(slot);
    if (!sink) continue;
    // Queried for the event interface at Advise, which is a dispatch interface.
    const HRESULT hr = InvokeProcessVideoFile(static_cast<IDispatch*>(sink.get()), id, percent, cancel);
    // A failure does not stop the loop, and a later success does not clear it.
    if (FAILED(hr)) result = hr;
  }
  return result;
}

}  // namespace telo::server

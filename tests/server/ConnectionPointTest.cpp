// CFLVFile3's connection points, seen from a host, inside a stand-in container.
#include "server/ConnectionPoints.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "TeloFLVFile3.h"
#include "platform/Resources.h"
#include "server/Module.h"

namespace telo::server {
namespace {

// The values hosts know, checked here rather than taken from the platform's headers.
const HRESULT kNoConnection = static_cast<HRESULT>(0x80040200);
// Expected from Advise when the sink lacks the point's interface. The code above stands for a
// cookie or an interface that names nothing.
const HRESULT kCannotConnect = static_cast<HRESULT>(0x80040202);

// Counts references without deleting itself, so a test can check what is left.
template <typename Base>
class Counted : public Base {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --m_refs; }
  ULONG Refs() const { return m_refs; }

 private:
  // Starts at 1 for the fixture that owns the object, so a count of 1 means no outside reference
  // is left and 2 means one, such as a connection.
  ULONG m_refs = 1;
};

// Shared QueryInterface for the test classes: a listed id yields the object with one more
// reference, another id leaves the result null. Storing self directly works because each class has
// a single chain of bases, so its interfaces share one address.
template <typename Self>
HRESULT Answer(Self* self, REFIID iid, void** object, std::initializer_list<IID> iids) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const IID& known : iids) {
    if (known == iid) {
      *object = self;
      self->AddRef();
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

// Stands in for the file object: it passes itself to the point set as the container and forwards
// both container methods to it. References the points take on their container show up in its
// count.
class Container final : public Counted<IConnectionPointContainer> {
 public:
  Container() : m_points(std::make_unique<CConnectionPointSet>(this)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return Answer(this, iid, object, {IID_IUnknown, IID_IConnectionPointContainer});
  }
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override {
    return m_points->EnumConnectionPoints(points);
  }
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
    return m_points->FindConnectionPoint(iid, point);
  }
  CConnectionPointSet& Points() { return *m_points; }
  // Ends the set while the container lives on, so that a test can still read the counts
  // afterwards.
  void DestroyPoints() { m_points.reset(); }

 private:
  std::unique_ptr<CConnectionPointSet> m_points;
};

// What a sink saw in one Invoke. The fields from types onward stay zero or null unless the call
// had three arguments and no named ones. The cancel field keeps the address passed in, cancelSeen
// the value found there on entry.
struct Call {
  const void* sink;
  DISPID dispid;
  bool nullIid;
  LCID locale;
  WORD flags;
  UINT args;
  UINT namedArgs;
  bool outParamsGiven;  // result, exception information and argument-error index
  VARTYPE types[3];
  LONG id;
  LONG percent;
  const SHORT* cancel;
  SHORT cancelSeen;
};

// An event sink: records each call into a shared log, then sets Cancel and fails as told.
class EventSink final : public Counted<IDispatch> {
 public:
  // With answersEvents false the sink admits only to IUnknown and IDispatch, which is what the
  // events point must turn away.
  explicit EventSink(std::vector<Call>* log, bool answersEvents = true) : m_log(log), m_answersEvents(answersEvents) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (m_answersEvents) return Answer(this, iid, object, {IID_IUnknown, IID_IDispatch, DIID__IFLVFile3Events});
    return Answer(this, iid, object, {IID_IUnknown, IID_IDispatch});
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override {
    Call call = {this, dispid, iid == IID_NULL, locale, flags, params->cArgs, params->cNamedArgs,
                 result && exception && argError, {}, 0, 0, nullptr, 0};
    // IDispatch passes arguments last first, so Cancel is at index 0, the percentage at 1 and the
    // id at 2. Firing with (7, 42, &cancel) puts 42 in rgvarg[1] and 7 in rgvarg[2].
    if (params->cArgs == 3 && params->rgdispidNamedArgs == nullptr) {
      for (UINT i = 0; i < 3; ++i) call.types[i] = params->rgvarg[i].vt;
      call.cancel = params->rgvarg[0].piVal;
      // Read before this sink writes its own value, so the log shows what earlier sinks left
      // behind.
      call.cancelSeen = *call.cancel;
      call.percent = params->rgvarg[1].lVal;
      call.id = params->rgvarg[2].lVal;
      if (m_setsCancel) *params->rgvarg[0].piVal = -1;
    }
    // Logged before the result is returned, so failing sinks appear in the call order too.
    m_log->push_back(call);
    if (FAILED(m_result) && exception) {
      // The caller owns these strings once Invoke returns.
      exception->bstrSource = SysAllocString(OLESTR("sink"));
      exception->bstrDescription = SysAllocString(OLESTR("refused"));
    }
    return m_result;
  }

  // Returns the sink itself, so that a test can set it up in the same expression that creates it.
  EventSink& SetsCancel() {
    m_setsCancel = true;
    return *this;
  }
  EventSink& Fails(HRESULT hr) {
    m_result = hr;
    return *this;
  }

 private:
  std::vector<Call>* m_log;
  bool m_answersEvents;
  bool m_setsCancel = false;
  HRESULT m_result = S_OK;
};

// The opposite of the event sink: it is accepted by the property notification point and refused by
// the events point.
class NotifySink final : public Counted<IPropertyNotifySink> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return Answer(this, iid, object, {IID_IUnknown, IID_IPropertyNotifySink});
  }
  HRESULT STDMETHODCALLTYPE OnChanged(DISPID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }
};

class ConnectionPointTest : public ::testing::Test {
 protected:
  ComPtr<IConnectionPoint> Point(REFIID iid) {
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(m_container.FindConnectionPoint(iid, point.put()), S_OK);
    return point;
  }
  // For the events point only. The cookie stays 0 if Advise fails without setting it, and 0 is not
  // a cookie that Unadvise accepts.
  DWORD Advise(IUnknown* sink) {
    DWORD cookie = 0;
    EXPECT_EQ(m_events->Advise(sink, &cookie), S_OK);
    return cookie;
  }
  std::vector<const void*> CalledSinks() const {
    std::vector<const void*> sinks;
    for (const Call& call : m_log) sinks.push_back(call.sink);
    return sinks;
  }

  EventSink& Sink(bool answersEvents = true) { return m_sinks.emplace_back(&m_log, answersEvents); }

  // Sinks outlive the container, whose destruction releases those still connected.
  std::vector<Call> m_log;
  // A deque, because adding at the end leaves existing elements where they are. The tests and the
  // connection points keep pointers to earlier sinks while more are added.
  std::deque<EventSink> m_sinks;
  NotifySink m_notify;
  Container m_container;
  // Declared last: its initializer needs the finished container, and it is released before the
  // container is destroyed. It adds one to the container's count, so tests that check that count
  // clear it first.
  ComPtr<IConnectionPoint> m_events = Point(DIID__IFLVFile3Events);
};

TEST_F(ConnectionPointTest, EverySinkGetsTheEventAndLaterSinksSeeCancelSetByEarlierOnes) {
  EventSink& first = Sink().SetsCancel();
  EventSink& second = Sink();
  Advise(&first);
  Advise(&second);
  SHORT cancel = 0;
  // Both sinks get the address of this one variable: the first reads 0 and writes -1, the second
  // then reads -1.
  EXPECT_EQ(m_container.Points().FireProcessVideoFile(7, 42, &cancel), S_OK);
  EXPECT_EQ(cancel, -1);
  ASSERT_EQ(m_log.size(), 2u);
  EXPECT_EQ(m_log[0].cancelSeen, 0);
  EXPECT_EQ(m_log[1].cancelSeen, -1);
  for (const Call& call : m_log) {
    EXPECT_EQ(call.dispid, 1);
    EXPECT_TRUE(call.nullIid);
    EXPECT_EQ(call.locale, 0x400u);
    EXPECT_EQ(call.flags, DISPATCH_METHOD);
    EXPECT_EQ(call.args, 3u);
    EXPECT_EQ(call.namedArgs, 0u);
    EXPECT_TRUE(call.outParamsGiven);
    EXPECT_EQ(call.types[0], VT_I2 | VT_BYREF);
    EXPECT_EQ(call.types[1], VT_I4);
    EXPECT_EQ(call.types[2], VT_I4);
    // The address must be the caller's own variable; with a copy, a sink's answer would not reach
    // the caller directly.
    EXPECT_EQ(call.cancel, &cancel);
    EXPECT_EQ(call.percent, 42);
    EXPECT_EQ(call.id, 7);
  }
}

TEST_F(ConnectionPointTest, FailingSinksDoNotStopTheOthersAndTheLastFailureIsReturned) {
  EventSink& ok = Sink();
  EventSink& refuses = Sink().Fails(E_FAIL);
  EventSink& missing = Sink().Fails(DISP_E_MEMBERNOTFOUND);
  EventSink& last = Sink();
  for (EventSink* sink : {&ok, &refuses, &missing, &last}) Advise(sink);
  SHORT cancel = 0;
  // Two sinks fail, first with E_FAIL and then with DISP_E_MEMBERNOTFOUND, and a sink that
  // succeeds follows. The result shows that a later failure replaces an earlier one and a later
  // success does not.
  EXPECT_EQ(m_container.Points().FireProcessVideoFile(1, 0, &cancel), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(CalledSinks(), (std::vector<const void*>{&ok, &refuses, &missing, &last}));
  EXPECT_EQ(cancel, 0);
}

TEST_F(ConnectionPointTest, CookiesNameSlotsThatGrowPastFourAndAreReusedAfterUnadvise) {
  std::vector<EventSink*> sinks;
  for (int i = 0; i < 9; ++i) sinks.push_back(&Sink());
  // A cookie is the slot index plus one, so nine sinks get 1 to 9.
  for (DWORD i = 0; i < 9; ++i) EXPECT_EQ(Advise(sinks[i]), i + 1);
  EXPECT_EQ(m_events->Unadvise(2), S_OK);
  EXPECT_EQ(m_events->Unadvise(6), S_OK);
  EXPECT_EQ(sinks[1]->Refs(), 1u);
  EventSink& late = Sink();
  EventSink& later = Sink();
  // The lowest free slot is filled first: 2, then 6. With no gap left, the third sink goes to a
  // new slot and gets 10.
  EXPECT_EQ(Advise(&late), 2u);
  EXPECT_EQ(Advise(&later), 6u);
  EXPECT_EQ(Advise(sinks[1]), 10u);
  EXPECT_EQ(late.Refs(), 2u);
  SHORT cancel = 0;
  EXPECT_EQ(m_container.Points().FireProcessVideoFile(1, 50, &cancel), S_OK);
  // Events follow slot order, not the order of connecting: the late sink is called second, while
  // sinks[1], whose old slot was taken, now comes last.
  const std::vector<const void*> order = {sinks[0], &late,     sinks[2], sinks[3], sinks[4],
                                          &later,   sinks[6], sinks[7], sinks[8], sinks[1]};
  EXPECT_EQ(CalledSinks(), order);
}

TEST_F(ConnectionPointTest, UnadviseOfACookieNamingNoSinkFails) {
  EventSink& sink = Sink();
  const DWORD cookie = Advise(&sink);
  // Only cookie 1 is in use, so these cover zero, the slot beside it, a higher number and the
  // largest value.
  for (const DWORD unknown : {DWORD{0}, DWORD{2}, DWORD{5}, DWORD{0xFFFFFFFF}})
    EXPECT_EQ(m_events->Unadvise(unknown), kNoConnection) << unknown;
  EXPECT_EQ(m_events->Unadvise(cookie), S_OK);
  // A cookie is spent once used. The count of 1 below shows that the second attempt did not
  // release the sink again.
  EXPECT_EQ(m_events->Unadvise(cookie), kNoConnection);
  EXPECT_EQ(sink.Refs(), 1u);
}

TEST_F(ConnectionPointTest, AdviseOfASinkLackingThePointsInterfaceFails) {
  EventSink& plainDispatch = Sink(false);
  NotifySink& notify = m_notify;
  // Set to 99 so that the check for 0 proves the failed call overwrote it.
  DWORD cookie = 99;
  EXPECT_EQ(m_events->Advise(&plainDispatch, &cookie), kCannotConnect);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(m_events->Advise(&notify, &cookie), kCannotConnect);
  cookie = 99;
  EXPECT_EQ(Point(IID_IPropertyNotifySink)->Advise(&plainDispatch, &cookie), kCannotConnect);
  EXPECT_EQ(cookie, 0u);
  // Advise has to query the sink to find out whether it fits; a count of 1 shows that a refusal
  // leaves no reference behind.
  EXPECT_EQ(plainDispatch.Refs(), 1u);
  EXPECT_EQ(notify.Refs(), 1u);
}

TEST_F(ConnectionPointTest, PointsAnswerTheirInterfaceAndTheirContainerAndNoOtherInterfaceHasOne) {
  for (const IID& iid : {IID_IPropertyNotifySink, DIID__IFLVFile3Events}) {
    ComPtr<IConnectionPoint> point = Point(iid);
    ASSERT_TRUE(point);
    IID answered = {};
    EXPECT_EQ(point->GetConnectionInterface(&answered), S_OK);
    EXPECT_TRUE(answered == iid);
    ComPtr<IConnectionPointContainer> container;
    EXPECT_EQ(point->GetConnectionPointContainer(container.put()), S_OK);
    EXPECT_EQ(container.get(), static_cast<IConnectionPointContainer*>(&m_container));
  }
  // Merely a non-null address, never used as a connection point; the failed lookup must replace it
  // with null.
  IConnectionPoint* other = reinterpret_cast<IConnectionPoint*>(&m_log);
  EXPECT_EQ(m_container.FindConnectionPoint(IID_IDispatch, &other), kNoConnection);
  EXPECT_EQ(other, nullptr);
}

TEST_F(ConnectionPointTest, HandedOutPointsAndEnumeratorsKeepTheContainerAndTheModuleAlive) {
  // Drops the fixture's own point, so that the counts below start from 1.
  m_events = nullptr;
  EXPECT_EQ(m_container.Refs(), 1u);
  const LONG locks = ModuleLockCount();
  {
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(m_container.EnumConnectionPoints(points.put()), S_OK);
    EXPECT_EQ(ModuleLockCount(), locks + 1);
    EXPECT_EQ(m_container.Refs(), 3u);  // the snapshot holds both points
    // One more point adds one to the container: its own count, two from the snapshot and this one
    // make 4. When the block ends, both the count and the module lock must be back where they
    // began.
    ComPtr<IConnectionPoint> point = Point(DIID__IFLVFile3Events);
    EXPECT_EQ(m_container.Refs(), 4u);
  }
  EXPECT_EQ(m_container.Refs(), 1u);
  EXPECT_EQ(ModuleLockCount(), locks);
}

TEST_F(ConnectionPointTest, ConnectionPointsAreEnumeratedPropertyNotifyThenEvents) {
  m_events = nullptr;
  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(m_container.EnumConnectionPoints(points.put()), S_OK);
  IConnectionPoint* got[3] = {};
  ULONG fetched = 0;
  // Asks for three where two exist: S_FALSE reports the shortfall, fetched gives the true number,
  // and the unused entry stays null.
  EXPECT_EQ(points->Next(3, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  IID iids[2] = {};
  for (ULONG i = 0; i < 2; ++i) {
    got[i]->GetConnectionInterface(&iids[i]);
    // Next hands out counted references, so the caller has to release each one.
    got[i]->Release();
  }
  EXPECT_TRUE(iids[0] == IID_IPropertyNotifySink);
  EXPECT_TRUE(iids[1] == DIID__IFLVFile3Events);
  EXPECT_EQ(got[2], nullptr);

  EXPECT_EQ(points->Reset(), S_OK);
  // Leaves the position at the second point, where the clone then starts. Skipping two from there
  // runs past the end of the original, but must not move the clone.
  EXPECT_EQ(points->Skip(1), S_OK);
  ComPtr<IEnumConnectionPoints> clone;
  ASSERT_EQ(points->Clone(clone.put()), S_OK);
  EXPECT_EQ(points->Skip(2), S_FALSE);
  ComPtr<IConnectionPoint> second;
  EXPECT_EQ(clone->Next(1, second.put(), nullptr), S_OK);  // the clone keeps its position
  IID iid = {};
  second->GetConnectionInterface(&iid);
  EXPECT_TRUE(iid == DIID__IFLVFile3Events);
  EXPECT_EQ(clone->Next(1, second.put(), nullptr), S_FALSE);
  EXPECT_EQ(second.get(), nullptr);
  // The fetched count may be left out only when a single item is requested; otherwise the caller
  // could not tell how many arrived.
  EXPECT_EQ(clone->Next(2, got, nullptr), E_POINTER);
}

TEST_F(ConnectionPointTest, EnumConnectionsIsASnapshotOfTheConnectedSinksWithTheirCookies) {
  EventSink& a = Sink();
  EventSink& b = Sink();
  EventSink& c = Sink();
  Advise(&a);
  const DWORD cookieB = Advise(&b);
  Advise(&c);
  // Removed before the snapshot, so it must be absent there. The remaining sinks keep cookies 1
  // and 3, which shows that cookies are not renumbered.
  EXPECT_EQ(m_events->Unadvise(cookieB), S_OK);
  const LONG locks = ModuleLockCount();
  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(m_events->EnumConnections(connections.put()), S_OK);
  EXPECT_EQ(ModuleLockCount(), locks + 1);
  EXPECT_EQ(m_events->Unadvise(1), S_OK);  // after the snapshot: still in it
  // The connection's reference is gone; what remains is the sink's own count and the snapshot's.
  EXPECT_EQ(a.Refs(), 2u);

  CONNECTDATA got[3] = {};
  ULONG fetched = 0;
  EXPECT_EQ(connections->Next(3, got, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(got[0].pUnk, static_cast<IUnknown*>(&a));
  EXPECT_EQ(got[0].dwCookie, 1u);
  EXPECT_EQ(got[1].pUnk, static_cast<IUnknown*>(&c));
  EXPECT_EQ(got[1].dwCookie, 3u);
  EXPECT_EQ(a.Refs(), 3u);  // the snapshot's reference and the one handed out
  // Gives back the references handed out by Next, so that dropping the enumerator can bring the
  // first sink down to 1.
  for (ULONG i = 0; i < fetched; ++i) got[i].pUnk->Release();
  connections = nullptr;
  EXPECT_EQ(ModuleLockCount(), locks);
  EXPECT_EQ(a.Refs(), 1u);
  EXPECT_EQ(b.Refs(), 1u);
  // The third sink was never disconnected, so its connection still counts.
  EXPECT_EQ(c.Refs(), 2u);
}

TEST_F(ConnectionPointTest, DestroyingTheSetReleasesEverySinkStillConnected) {
  EventSink& first = Sink();
  EventSink& second = Sink();
  NotifySink& notify = m_notify;
  Advise(&first);
  Advise(&second);
  DWORD cookie = 0;
  EXPECT_EQ(Point(IID_IPropertyNotifySink)->Advise(&notify, &cookie), S_OK);
  // Two sinks are already on the events point, yet this cookie is 1: each point numbers its own
  // connections.
  EXPECT_EQ(cookie, 1u);
  EXPECT_EQ(notify.Refs(), 2u);
  // This pointer holds a count on the container and has to go before the final check that the
  // count is 1.
  m_events = nullptr;
  // No sink was disconnected by hand, so the drop from 2 to 1 in each sink's count comes from
  // destroying the set.
  m_container.DestroyPoints();
  EXPECT_EQ(first.Refs(), 1u);
  EXPECT_EQ(second.Refs(), 1u);
  EXPECT_EQ(notify.Refs(), 1u);
  EXPECT_EQ(m_container.Refs(), 1u);
}

}  // namespace
}  // namespace telo::server

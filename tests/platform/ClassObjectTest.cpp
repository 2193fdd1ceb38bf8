/*
 * Checks COM's apartment rules, its table of registered class objects and OleRun, using fakes
 * whose reference counts and call counters show what the runtime did with them. A FakeFactory
 * enters the table through CoRegisterClassObject, is found by CoGetClassObject or called by
 * CoCreateInstance, and leaves through CoRevokeClassObject or with its apartment. Apartment state
 * belongs to a thread, so cases that need a fresh or foreign apartment run on a thread of their
 * own and hand their results back to be checked. The fakes are locals, so a registration has to be
 * gone before its factory goes out of scope.
 */
#include <thread>
#include <vector>

#include "PlatformTestSupport.h"

namespace telo::test {
namespace {

// {5B7C2E1D-9A4F-4B3C-8D2E-6F1A0B9C8D7E}: registered only in the class table, never in HKCR.
constexpr CLSID kLocalClass = {0x5b7c2e1d, 0x9a4f, 0x4b3c, {0x8d, 0x2e, 0x6f, 0x1a, 0x0b, 0x9c, 0x8d, 0x7e}};

class FakeFactory final : public CountedObject<IClassFactory> {
 public:
  FakeFactory() { Answer(IID_IClassFactory); }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    // Counted before the aggregation check, so a refused call counts too: one plain and one
    // aggregated creation make 2.
    ++created;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Every call answers with the same product, so a test can compare pointers to see that an
    // object came from this factory.
    return product.QueryInterface(riid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  CountedObject<> product;
  int created = 0;
};

// Runs f on a new thread and hands back what it returned.
template <typename F>
auto OnOtherThread(F f) {
  decltype(f()) result{};
  // Joining before the return keeps the captured references alive for the thread and makes its
  // write to result visible here.
  std::thread([&] { result = f(); }).join();
  return result;
}

TEST(Apartment, InitialisingAgainCountsAndChangingModelFails) {
  const auto results = OnOtherThread([] {
    std::vector<HRESULT> r;
    r.push_back(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    r.push_back(CoInitialize(nullptr));
    // A refused change of model adds no count. Two successful entries (S_OK, then S_FALSE) are
    // therefore balanced by two CoUninitialize calls, after which the thread may choose the other
    // model.
    r.push_back(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    CoUninitialize();
    CoUninitialize();
    r.push_back(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    CoUninitialize();
    return r;
  });
  EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, S_FALSE, RPC_E_CHANGED_MODE, S_OK}));
}

TEST(ClassTable, NeedsAnApartment) {
  FakeFactory factory;
  const HRESULT hr = OnOtherThread([&] {
    DWORD cookie = 0;
    return CoRegisterClassObject(kLocalClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  });
  EXPECT_EQ(hr, CO_E_NOTINITIALIZED);
  const HRESULT create = OnOtherThread([] {
    ComPtr<IUnknown> object;
    return CoCreateInstance(kLocalClass, nullptr, CLSCTX_ALL, IID_IUnknown, object.put_void());
  });
  // The class is not registered either, so this code also shows that the apartment is checked
  // before the table, which would give REGDB_E_CLASSNOTREG.
  EXPECT_EQ(create, CO_E_NOTINITIALIZED);
}

TEST(ClassTable, RegisteredFactoryServesItsApartment) {
  Apartment apartment;
  ASSERT_EQ(apartment.Result(), S_OK);
  FakeFactory factory;
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(kLocalClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(factory.Refs(), 2) << "the table holds a reference";

  ComPtr<IUnknown> object;
  ASSERT_EQ(CoCreateInstance(kLocalClass, nullptr, CLSCTX_ALL, IID_IUnknown, object.put_void()), S_OK);
  EXPECT_EQ(object.get(), static_cast<IUnknown*>(&factory.product));
  EXPECT_EQ(factory.created, 1);
  ComPtr<IClassFactory> found;
  ASSERT_EQ(CoGetClassObject(kLocalClass, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, found.put_void()), S_OK);
  EXPECT_EQ(found.get(), &factory);
  // Gives back the reference from CoGetClassObject; the count of 1 expected after revoking leaves
  // room for no other holder.
  found = nullptr;

  ComPtr<IUnknown> aggregated;
  // The product serves here only as a non-null outer object, which is enough for CreateInstance to
  // refuse.
  EXPECT_EQ(CoCreateInstance(kLocalClass, &factory.product, CLSCTX_ALL, IID_IUnknown, aggregated.put_void()),
            CLASS_E_NOAGGREGATION)
      << "the factory's own failure comes back";

  // Another apartment does not see the registration and cannot revoke it.
  const HRESULT elsewhere = OnOtherThread([] {
    // Without an apartment of its own the thread would get CO_E_NOTINITIALIZED, which says nothing
    // about who sees the registration.
    Apartment other;
    ComPtr<IUnknown> unseen;
    return CoCreateInstance(kLocalClass, nullptr, CLSCTX_ALL, IID_IUnknown, unseen.put_void());
  });
  EXPECT_EQ(elsewhere, REGDB_E_CLASSNOTREG);
  const HRESULT revokedElsewhere = OnOtherThread([cookie] {
    Apartment other;
    return CoRevokeClassObject(cookie);
  });
  EXPECT_EQ(revokedElsewhere, RPC_E_WRONG_THREAD);

  // Succeeds only because the refused attempt from the other thread left the registration in
  // place.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.Refs(), 1);
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
  ComPtr<IUnknown> after;
  EXPECT_EQ(CoCreateInstance(kLocalClass, nullptr, CLSCTX_ALL, IID_IUnknown, after.put_void()), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(after.get(), nullptr);
}

TEST(ClassTable, LeavingTheApartmentRevokesItsClasses) {
  FakeFactory factory;
  // The factory is declared outside the thread so that it outlives the apartment. Its count is
  // read inside as 2, before CoUninitialize, and outside as 1, with no revoke call in between.
  const LONG whileRegistered = OnOtherThread([&] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    DWORD cookie = 0;
    CoRegisterClassObject(kLocalClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    const LONG refs = factory.Refs();
    CoUninitialize();
    return refs;
  });
  EXPECT_EQ(whileRegistered, 2);
  EXPECT_EQ(factory.Refs(), 1);
}

TEST(ClassTable, RegisteringTwiceForMultipleUseIsAccepted) {
  Apartment apartment;
  FakeFactory factory, second;
  // The second cookie starts at 99 so that reading 0 later proves the call wrote it.
  DWORD cookie = 0, again = 99;
  ASSERT_EQ(CoRegisterClassObject(kLocalClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_EQ(CoRegisterClassObject(kLocalClass, &second, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &again), S_OK);
  EXPECT_EQ(again, 0u) << "no second registration is made";
  EXPECT_EQ(second.Refs(), 1);
  EXPECT_EQ(CoRegisterClassObject(kLocalClass, &second, CLSCTX_INPROC_SERVER, REGCLS_SINGLEUSE, &again),
            CO_E_OBJISREG);
  // The only registration made, so the only one to revoke. The factories are destroyed before the
  // apartment, being declared after it, so leaving the revocation to the apartment's end would
  // come too late.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST(ClassTable, UnregisteredClassesAreNotRegistered) {
  Apartment apartment;
  ComPtr<IUnknown> object;
  for (DWORD context : {static_cast<DWORD>(CLSCTX_INPROC_SERVER), static_cast<DWORD>(CLSCTX_ALL)}) {
    EXPECT_EQ(CoCreateInstance(kLocalClass, nullptr, context, IID_IUnknown, object.put_void()), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoGetClassObject(kLocalClass, context, nullptr, IID_IClassFactory, object.put_void()),
              REGDB_E_CLASSNOTREG);
  }
  // The null out pointer is reported although the class is also unregistered.
  EXPECT_EQ(CoCreateInstance(kLocalClass, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
}

class FakeRunnable final : public CountedObject<IRunnableObject> {
 public:
  FakeRunnable() { Answer(IID_IRunnableObject); }
  HRESULT STDMETHODCALLTYPE GetRunningClass(LPCLSID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Run(LPBINDCTX) override {
    ++runs;
    return result;
  }
  BOOL STDMETHODCALLTYPE IsRunning() override { return FALSE; }
  HRESULT STDMETHODCALLTYPE LockRunning(BOOL, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL) override { return E_NOTIMPL; }

  // What Run returns; a test sets it to see whether OleRun passes it on.
  HRESULT result = S_OK;
  int runs = 0;
};

TEST(OleRun, RunsWhatCanRunAndTakesTheRestAsRunning) {
  CountedObject<> plain;
  // This object does not answer to IRunnableObject, so there is nothing to run and OleRun reports
  // success.
  EXPECT_EQ(OleRun(&plain), S_OK);
  EXPECT_EQ(plain.Refs(), 1);

  FakeRunnable runnable;
  // A failure code, so it cannot be mistaken for the S_OK that an object without IRunnableObject
  // gets.
  runnable.result = E_ABORT;
  EXPECT_EQ(OleRun(&runnable), E_ABORT);
  EXPECT_EQ(runnable.runs, 1);
  // Back at 1, so the reference OleRun took to reach IRunnableObject was released.
  EXPECT_EQ(runnable.Refs(), 1);
}

}  // namespace
}  // namespace telo::test

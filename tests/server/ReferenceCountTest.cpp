// One object of each class held and released by several threads at once, as hosts that
// share a CFLVFile3 between threads do. A count that is not interlocked loses updates: the
// object then goes while still held, or never; under ThreadSanitizer the race itself fails
// the test.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "ServerModule.h"
#include "TeloFLVFile3.h"
#include "platform/Resources.h"

namespace telo::test {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 2000;
constexpr int kHeldAtOnce = 4;  // references each thread holds before it lets them go

ComPtr<IUnknown> NewObject(REFCLSID clsid) {
  ComPtr<IClassFactory> factory;
  ComPtr<IUnknown> object;
  EXPECT_EQ(Server().getClassObject(clsid, IID_IClassFactory, factory.put_void()), S_OK);
  if (factory) {
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.put_void()), S_OK);
  }
  return object;
}

// Each thread takes references by AddRef and by QueryInterface and lets them go again.
void HoldAndRelease(IUnknown* object, const std::atomic<bool>& go) {
  while (!go.load()) std::this_thread::yield();
  for (int round = 0; round < kRounds; ++round) {
    IDispatch* held[kHeldAtOnce] = {};
    for (IDispatch*& d : held) {
      object->AddRef();
      object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
      object->Release();
    }
    for (IDispatch* d : held) {
      if (d) d->Release();
    }
  }
}

TEST(ThreadStress, ReferencesToOneObjectComeAndGoFromManyThreads) {
  for (const CLSID* clsid : {&CLSID_CFLVFile3, &CLSID_CTeloExternalCodec}) {
    SCOPED_TRACE(clsid == &CLSID_CFLVFile3 ? "CFLVFile3" : "CTeloExternalCodec");
    ComPtr<IUnknown> object = NewObject(*clsid);
    ASSERT_TRUE(object);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(HoldAndRelease, object.get(), std::cref(go));
    go = true;
    for (std::thread& t : threads) t.join();
    // Exactly the test's own reference is left: one more and one less come back as 2 and 1.
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    object = nullptr;
    EXPECT_EQ(Server().canUnloadNow(), S_OK) << "the object is gone with its last reference";
  }
}

}  // namespace
}  // namespace telo::test

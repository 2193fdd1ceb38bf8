/*
 * Checks mutex ownership: the owner can wait again without blocking, each successful wait needs
 * its own release, and another thread can neither take nor release a held mutex. Results pass
 * through locals that the main thread reads after join.
 */
#include <atomic>
#include <thread>

#include "PlatformTestSupport.h"

namespace telo::test {
namespace {

TEST(Mutex, OwnerReentersAndOthersWaitUntilEveryWaitIsReleased) {
  UniqueHandle mutex(CreateMutexA(nullptr, FALSE, nullptr));
  ASSERT_TRUE(mutex.valid());
  ASSERT_EQ(WaitForSingleObject(mutex.get(), INFINITE), WAIT_OBJECT_0);
  ASSERT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);  // re-entered, no wait

  DWORD whileHeldTwice = 0, whileHeldOnce = 0, afterRelease = 0;
  // The other thread sets the odd steps and the main thread the even ones. The three waits
  // therefore run with two holds left, then one, then none.
  std::atomic<int> step{0};
  std::thread other([&] {
    whileHeldTwice = WaitForSingleObject(mutex.get(), 0);
    step = 1;
    while (step != 2) std::this_thread::yield();
    whileHeldOnce = WaitForSingleObject(mutex.get(), 20);
    step = 3;
    while (step != 4) std::this_thread::yield();
    afterRelease = WaitForSingleObject(mutex.get(), INFINITE);
    // Released before the thread ends, since a mutex whose owner exits counts as abandoned.
    ReleaseMutex(mutex.get());
  });
  while (step != 1) std::this_thread::yield();
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  step = 2;
  while (step != 3) std::this_thread::yield();
  EXPECT_TRUE(ReleaseMutex(mutex.get()));
  step = 4;
  other.join();
  EXPECT_EQ(whileHeldTwice, WAIT_TIMEOUT);
  EXPECT_EQ(whileHeldOnce, WAIT_TIMEOUT);
  EXPECT_EQ(afterRelease, WAIT_OBJECT_0);
}

TEST(Mutex, OnlyTheOwnerReleasesIt) {
  UniqueHandle mutex(CreateMutexA(nullptr, TRUE, nullptr));
  ASSERT_TRUE(mutex.valid());
  BOOL releasedByOther = TRUE;
  DWORD error = 0;
  std::thread other([&] {
    releasedByOther = ReleaseMutex(mutex.get());
    // Read on the same thread, because the last error is kept per thread.
    error = GetLastError();
  });
  other.join();
  EXPECT_FALSE(releasedByOther);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_OWNER));
  EXPECT_TRUE(ReleaseMutex(mutex.get()));   // the initial ownership
  EXPECT_FALSE(ReleaseMutex(mutex.get()));  // nothing left to release
}

}  // namespace
}  // namespace telo::test

/*
 * Checks what Windows keeps for each thread, its locale and id, and two tools that threads share,
 * critical sections and interlocked operations. Most helper threads are joined at once, so the
 * locals they write can be read without a lock.
 */
#include <thread>
#include <vector>

#include "PlatformTestSupport.h"

namespace telo::test {
namespace {

// Puts the thread's locale back at the end of a test.
class ThreadLocale : public ::testing::Test {
 protected:
  void TearDown() override { SetThreadLocale(m_saved); }
  // Read while the fixture is built, before the test body can change the locale.
  LCID m_saved = GetThreadLocale();
};

TEST_F(ThreadLocale, DefaultsResolveAndOtherThreadsKeepTheirs) {
  EXPECT_EQ(GetThreadLocale(), GetUserDefaultLCID());
  struct Case {
    LCID set;
    LCID read;
  };
  // The two default ids read back as the locales they stand for, and neutral English, 0x0009,
  // becomes 0x0409.
  const Case cases[] = {
      {0x0407, 0x0407},
      {LOCALE_SYSTEM_DEFAULT, GetSystemDefaultLCID()},
      {LOCALE_USER_DEFAULT, GetUserDefaultLCID()},
      {MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_NEUTRAL), SORT_DEFAULT), 0x0409},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SetThreadLocale(c.set));
    EXPECT_EQ(GetThreadLocale(), c.read) << std::hex << c.set;
  }
  ASSERT_TRUE(SetThreadLocale(0x0407));
  LCID other = 0;
  std::thread([&] { other = GetThreadLocale(); }).join();
  // A new thread starts from the user default, not from the locale its creator has set.
  EXPECT_EQ(other, GetUserDefaultLCID());
  EXPECT_EQ(GetThreadLocale(), 0x0407u);
}

// Each thread keeps one id of its own, however often it asks and whichever thread asks
// first.
TEST(ThreadId, EachThreadHasItsOwnStableId) {
  DWORD other = 0, otherAgain = 0;
  std::thread([&] {
    other = GetCurrentThreadId();
    otherAgain = GetCurrentThreadId();
  }).join();
  const DWORD mine = GetCurrentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_NE(other, mine);
  EXPECT_EQ(other, otherAgain);
  EXPECT_EQ(GetCurrentThreadId(), mine);
}

TEST(CriticalSection, OwnerReentersAndOthersWait) {
  CRITICAL_SECTION section;
  ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&section, 0));
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section)) << "the owner enters again";
  BOOL entered = TRUE;
  // The probe needs another thread, since the owner would simply enter again. The try form returns
  // at once, so the join cannot hang.
  std::thread([&] { entered = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(entered);
  LeaveCriticalSection(&section);
  std::thread([&] { entered = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(entered) << "one leave of two still holds it";
  LeaveCriticalSection(&section);
  std::thread([&] {
    entered = TryEnterCriticalSection(&section);
    // Left on the thread that entered, so that the section is free when it is deleted.
    if (entered) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(entered);
  DeleteCriticalSection(&section);
}

TEST(Interlocked, OperationsReturnWhatWindowsReturns) {
  volatile LONG value = 5;
  EXPECT_EQ(InterlockedIncrement(&value), 6) << "the new value";
  EXPECT_EQ(InterlockedDecrement(&value), 5);
  EXPECT_EQ(InterlockedExchange(&value, 9), 5) << "the old value";
  // The new value comes before the expected one: 8 does not match the stored 9, so the 1 is not
  // written.
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 8), 9) << "no match, no change";
  EXPECT_EQ(value, 9);
  EXPECT_EQ(InterlockedCompareExchange(&value, 1, 9), 9);
  EXPECT_EQ(value, 1);
}

TEST(Interlocked, CountsStayExactUnderContention) {
  volatile LONG count = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Four threads add 10000 each. With a plain read and write, two threads could store the same
      // result and the total would fall short of 40000.
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(&count);
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(count, 40000);
}

}  // namespace
}  // namespace telo::test

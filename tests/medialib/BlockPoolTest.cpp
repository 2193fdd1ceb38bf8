// The pool of large data blocks behind the library's frames and sound buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "TeloMedia.h"
#include "medialib/BlockPool.h"
#include "medialib/MediaLib.h"
#include "medialib/MediaObject.h"

namespace telo::test {
namespace {

using medialib::BlockPool;

constexpr size_t kPicture = 320 * 240 * 3 / 2;
// A size no other test of this program makes blocks of, for the library's own pool.
constexpr size_t kOddSize = kPicture + 7;

HeapBlock Block(size_t bytes) {
  HeapBlock block;
  EXPECT_TRUE(block.Allocate(bytes));
  return block;
}

TEST(BlockPool, KeepsLargeBlocksForTheirOwnSize) {
  const struct Case {
    const char* name;
    size_t given;
    size_t taken;
    bool kept;
  } cases[] = {
      {"a picture", kPicture, kPicture, true},
      {"another size", kPicture, kPicture + 1, true},
      {"the smallest kept", BlockPool::kSmallest, BlockPool::kSmallest, true},
      {"too small", BlockPool::kSmallest - 1, BlockPool::kSmallest - 1, false},
      {"the largest kept", BlockPool::kLargest, BlockPool::kLargest, true},
      {"too large", BlockPool::kLargest + 1, BlockPool::kLargest + 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockPool pool;
    HeapBlock given = Block(c.given);
    const BYTE* at = given.get();
    pool.Give(std::move(given));
    EXPECT_EQ(pool.Held(), c.kept ? 1u : 0u);
    const bool reused = c.kept && c.given == c.taken;
    const HeapBlock taken = pool.Take(c.taken);
    ASSERT_TRUE(taken.get());
    EXPECT_EQ(taken.size(), c.taken);
    if (reused) {
      EXPECT_EQ(taken.get(), at);
    }
    EXPECT_EQ(pool.Held(), c.kept && !reused ? 1u : 0u);
  }
}

// A full pool gives up its blocks in turn, so that blocks of a new size take it over.
TEST(BlockPool, AFullPoolMakesRoomForNewBlocks) {
  BlockPool pool;
  for (size_t i = 0; i < BlockPool::kHeld; ++i) pool.Give(Block(kPicture));
  EXPECT_EQ(pool.Held(), BlockPool::kHeld);
  std::vector<const BYTE*> larger;
  for (size_t i = 0; i < BlockPool::kHeld; ++i) {
    HeapBlock block = Block(2 * kPicture);
    larger.push_back(block.get());
    pool.Give(std::move(block));
  }
  EXPECT_EQ(pool.Held(), BlockPool::kHeld);
  for (size_t i = 0; i < BlockPool::kHeld; ++i) {
    const HeapBlock taken = pool.Take(2 * kPicture);
    EXPECT_NE(std::find(larger.begin(), larger.end(), taken.get()), larger.end()) << i;
  }
  EXPECT_EQ(pool.Held(), 0u) << "no block of the old size is left";
}

TEST(ThreadStress, BlockPoolServesThreadsAtOnce) {
  BlockPool pool;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&pool, t] {
      for (int i = 0; i < 200; ++i) {
        HeapBlock block = pool.Take(kPicture + static_cast<size_t>(t % 2));
        ASSERT_TRUE(block.get());
        block.get()[block.size() - 1] = static_cast<BYTE>(i);  // the sanitizers see a short or shared block
        pool.Give(std::move(block));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(pool.Held(), BlockPool::kHeld);
}

// The library's unfilled blocks come from the pool and go back to it with their object; a
// host's AllocateBuffer still gets zeroed bytes whatever the pool holds.
TEST(BlockPool, FramesReuseTheBlocksOfReleasedFrames) {
  const BYTE* first = nullptr;
  for (const CLSID* clsid : {&CLSID_UncompressedVideoFrame, &CLSID_AudioData}) {
    ComPtr<IUnknown> frame;
    ASSERT_EQ(medialib::CreateMediaObject(*clsid, IID_IUnknown, frame.put_void()), S_OK);
    BYTE* buffer = nullptr;
    ASSERT_EQ(medialib::AllocateUnfilled(frame.get(), static_cast<LONG>(kOddSize), &buffer), S_OK);
    ASSERT_TRUE(buffer);
    if (first) {
      EXPECT_EQ(buffer, first) << "the block the frame before left";
    }
    std::fill(buffer, buffer + kOddSize, BYTE{0xA5});
    first = buffer;
  }
  ComPtr<IMediaData> hosts;
  ASSERT_EQ(medialib::CreateMediaObject(CLSID_AudioData, IID_IMediaData, hosts.put_void()), S_OK);
  ASSERT_EQ(hosts->AllocateBuffer(static_cast<LONG>(kOddSize)), S_OK);
  BYTE* buffer = nullptr;
  ASSERT_EQ(hosts->get_Buffer(&buffer), S_OK);
  EXPECT_EQ(std::count(buffer, buffer + kOddSize, BYTE{0}), static_cast<long>(kOddSize));
}

}  // namespace
}  // namespace telo::test

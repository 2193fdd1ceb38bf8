// Large data blocks of frames and sound buffers, kept when their object goes and handed to
// the next block of the same size that is filled whole. A decoder's pictures are all of
// one size and each lives about one frame, so its stream of pictures then costs no heap
// search and no fresh pages a frame: the C heap gives the top of a freed large block back
// to the system and faults it in again on the next allocation. Any thread, as the
// library's objects are released on any.
#pragma once

#include <array>
#include <cstddef>

#include "platform/Resources.h"

namespace telo::medialib {

class BlockPool {
 public:
  // Smaller blocks the heap's own bins serve well; larger ones are rare enough to free.
  static constexpr size_t kSmallest = 32 * 1024;
  static constexpr size_t kLargest = 16 * 1024 * 1024;
  static constexpr size_t kHeld = 4;

  BlockPool() noexcept = default;
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // A kept block of exactly `bytes`, its contents whatever they were, else a new one;
  // empty when the heap has none.
  HeapBlock Take(size_t bytes) noexcept;
  // Keeps the block when its size is in range: in a free place, else in place of the kept
  // blocks in turn, so that a stream of another size soon has the pool to itself.
  void Give(HeapBlock block) noexcept;
  // How many blocks are kept.
  size_t Held() const noexcept;

 private:
  mutable CriticalSection m_lock;
  std::array<HeapBlock, kHeld> m_blocks;  // empty ones are free places
  size_t m_turn = 0;                      // the place a full pool gives up next
};

// The library's one pool.
BlockPool& TheBlockPool() noexcept;

}  // namespace telo::medialib

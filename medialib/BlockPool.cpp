/*
 * Recycles heap blocks: Give stores a block in one of a few slots, and Take moves out one whose
 * size matches exactly. One lock guards the slots and the turn index.
 */
#include "medialib/BlockPool.h"

#include <utility>

namespace telo::medialib {

HeapBlock BlockPool::Take(size_t bytes) noexcept {
  HeapBlock taken;
  if (bytes >= kSmallest && bytes <= kLargest) {
    m_lock.Enter();
    for (HeapBlock& kept : m_blocks) {
      if (kept.get() && kept.size() == bytes) {
        taken = std::move(kept);
        break;
      }
    }
    m_lock.Leave();
  }
  // Allocates after Leave, so a slow heap call holds up no other thread.
  if (!taken.get()) taken.Allocate(bytes);
  return taken;
}

void BlockPool::Give(HeapBlock block) noexcept {
  if (!block.get() || block.size() < kSmallest || block.size() > kLargest) return;
  m_lock.Enter();
  HeapBlock* slot = &m_blocks[m_turn];
  for (HeapBlock& free : m_blocks) {
    if (!free.get()) {
      slot = &free;
      break;
    }
  }
  // The turn moves only when a kept block is displaced: from place 3 it wraps to 0.
  if (slot->get()) m_turn = (m_turn + 1) % kHeld;
  std::swap(*slot, block);
  m_lock.Leave();
  // What the block now holds, a displaced block or nothing, is freed outside the lock.
}

size_t BlockPool::Held() const noexcept {
  m_lock.Enter();
  size_t held = 0;
  for (const HeapBlock& kept : m_blocks) held += kept.get() ? 1 : 0;
  m_lock.Leave();
  return held;
}

BlockPool& TheBlockPool() noexcept {
  static BlockPool pool;
  return pool;
}

}  // namespace telo::medialib

// A growable array whose element access is checked: an index at or past the count raises
// HResultError(E_INVALIDARG), which the running interface method turns into its failure.
// Items live in blocks that never move: the index of an hour-long file grows to 140,000
// entries, and a doubling vector held its old and new copies at once, half as much again
// as the entries themselves at the peak of opening.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/HResult.h"

namespace telo::component {

template <typename T>
class CheckedArray {
 public:
  size_t Count() const noexcept { return m_items.size(); }
  bool Empty() const noexcept { return m_items.empty(); }

  // Signed indexes come from members and hosts; negative ones are refused like large ones.
  T& At(int64_t index) { return m_items[Checked(index)]; }
  const T& At(int64_t index) const { return m_items[Checked(index)]; }
  T& Last() { return At(static_cast<int64_t>(m_items.size()) - 1); }
  const T& Last() const { return At(static_cast<int64_t>(m_items.size()) - 1); }

  void Append(const T& item) { m_items.push_back(item); }
  // Empties the array and gives its storage back (all but one block).
  void Clear() noexcept {
    m_items.clear();
    m_items.shrink_to_fit();
  }

 private:
  size_t Checked(int64_t index) const {
    if (index < 0 || static_cast<uint64_t>(index) >= m_items.size()) ThrowHResult(E_INVALIDARG);
    return static_cast<size_t>(index);
  }

  std::deque<T> m_items;
};

}  // namespace telo::component

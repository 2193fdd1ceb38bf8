// Which coded frame each picture of a decoder transform belongs to. The transforms carry an
// input sample's time to its picture, so each frame goes in stamped with its presentation
// time and its token waits here under that time.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "platform/win.h"

namespace telo::medialib {

class PendingTokens {
 public:
  void Add(LONGLONG time, int64_t token) { m_waiting.emplace(time, token); }
  // The token of the frame handed in at `time`; without one (a transform that restamps),
  // the earliest still waiting, pictures coming in presentation order. None when empty.
  std::optional<int64_t> Take(LONGLONG time) {
    auto found = m_waiting.find(time);
    if (found == m_waiting.end()) found = m_waiting.begin();
    if (found == m_waiting.end()) return std::nullopt;
    const int64_t token = found->second;
    m_waiting.erase(found);
    return token;
  }
  bool Empty() const noexcept { return m_waiting.empty(); }
  void Clear() noexcept { m_waiting.clear(); }

 private:
  std::multimap<LONGLONG, int64_t> m_waiting;
};

}  // namespace telo::medialib

// The search past damage: from a position, the next place in the file where a tag starts
// whose header is plausible and whose previous-tag size confirms its length. It reads the
// file in growing blocks through the stream's public reads, looks only at bytes that can
// be a tag type, moves forward on every block and stops at the end of the file, so that
// its work grows with the bytes it passes and nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "format/CFlashInputStream.h"
#include "format/FlvTagHeader.h"

namespace telo::component {

class TagSearch {
 public:
  // Told the position reached after each block; may raise to end the search.
  using Progress = std::function<void(uint64_t position)>;

  // What the searches of one scan did, to be held against the bytes they passed.
  struct Work {
    uint64_t bytesRead = 0;   // read into blocks
    uint64_t candidates = 0;  // headers plausible enough to have their previous-tag size read
    uint64_t farReads = 0;    // previous-tag sizes read from beyond the block
  };

  TagSearch(CFlashInputStream& stream, Progress progress) : m_stream(stream), m_progress(std::move(progress)) {}

  // The offset of the first confirmed tag at or after `from`; none when the file ends first.
  // `lastTimestamp` is the last whole tag's: a tag whose stream id is not 0 counts only near it.
  std::optional<uint64_t> NextTag(uint64_t from, uint32_t lastTimestamp);

  // Whether a plausible tag header lies at `position` (its previous-tag size unread). The
  // stream's position is left as it was.
  bool HeaderAt(uint64_t position, uint32_t lastTimestamp);

  // Whether the previous-tag size after the tag `header` describes, at `at`, confirms its
  // length. Looking far from the blocks read costs a read of its own; the searches may do
  // that a number of times that grows with `at`, and answer false beyond it. Moves the stream.
  bool Confirms(const flv::TagHeader& header, uint64_t at);

  const Work& Done() const noexcept { return m_work; }

 private:
  size_t FillBlock(uint64_t start, size_t size);
  std::optional<uint64_t> ScanBlock(size_t positions, uint32_t lastTimestamp);
  bool Plausible(const flv::TagHeader& header, uint64_t at, uint32_t lastTimestamp) const;
  uint64_t Length() const noexcept;

  CFlashInputStream& m_stream;
  Progress m_progress;
  std::vector<uint8_t> m_block;  // grown by the searches: undamaged files never need it
  uint64_t m_blockStart = 0;     // file offset of m_block[0]
  size_t m_blockFill = 0;
  Work m_work;
};

}  // namespace telo::component

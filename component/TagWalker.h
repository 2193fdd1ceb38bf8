// The opening scan's walk over the tags of a file: one whole tag after another. A tag that
// does not read whole, or whose header is implausible (a type other than audio, video or
// script, the filter bit of an encrypted tag, a body past the end of the file or past what
// its previous-tag size and the bytes after it allow) is damage: the walk searches on for
// the next confirmed tag and keeps the stretch it passed over. Where no confirmed tag
// follows, the damaged tag is handed out with what it read, as the last tag of a file cut
// off there is, and the walk ends.
#pragma once

#include <cstdint>
#include <vector>

#include "component/FileIndex.h"
#include "component/TagSearch.h"
#include "format/CFLV_TemplateData.h"
#include "format/CFlashInputStream.h"

namespace telo::component {

class TagWalker {
 public:
  // What damage cost the walk beyond reading each byte once.
  struct Work {
    TagSearch::Work search;
    uint64_t damagedBodyBytes = 0;  // bodies read of tags whose length proved false
  };

  // Walks from the stream's position. `progress` is told how far the walk has come after
  // each tag and each block searched; it may raise to end the walk.
  TagWalker(CFlashInputStream& stream, TagSearch::Progress progress);

  // The next tag into `tag` (read afresh) and its offset; false at the end of the file.
  bool Next(CFLV_TemplateData& tag, uint64_t& offset);

  // The stretches passed over so far, in file order; adjacent stretches are one.
  const std::vector<DamagedStretch>& Damaged() const noexcept { return m_damaged; }
  Work Done() const noexcept { return {m_search.Done(), m_damagedBodyBytes}; }

 private:
  enum class TagState {
    Whole,        // read, its length confirmed
    EndsFile,     // read, and the file ends before its previous-tag size
    PastEnd,      // unread: its body runs past the end of the file
    Implausible,  // read, and what follows it denies its length
    Unconfirmed,  // unread: too dear to read before its previous-tag size confirms it, which it does not
    Unreadable,   // did not read, or is of a type no reader takes
  };

  TagState ReadTag(CFLV_TemplateData& tag, uint64_t offset);
  bool MayReadBody(const flv::TagHeader& header, uint64_t offset);
  // True when a tag is handed out: the last, when no confirmed tag follows the damage.
  bool PassOver(CFLV_TemplateData& tag, TagState state, uint64_t offset);
  void NoteDamage(uint64_t from, uint64_t to);
  uint64_t Length() const noexcept;

  CFlashInputStream& m_stream;
  TagSearch::Progress m_progress;
  TagSearch m_search;
  std::vector<DamagedStretch> m_damaged;
  uint64_t m_damagedBodyBytes = 0;
  uint32_t m_lastTimestamp = 0;  // of the last whole tag
  bool m_ended = false;
};

}  // namespace telo::component

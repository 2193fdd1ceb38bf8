// The opening scan's walk over the tags of a file: one whole tag after another. A tag that
// does not read whole, or whose header is implausible (a type other than audio, video or
// script, the filter bit of an encrypted tag, a body past the end of the file or past what
// its previous-tag size and the bytes after it allow) is damage: the walk searches on for
// the next confirmed tag and keeps the stretch it passed over. Where no confirmed tag
// follows, the damaged tag is handed out with what it read, as the last tag of a file cut
// off there is, and the walk ends.
//
// Audio and video bodies are not read: the walk looks at their first bytes where the read-
// ahead window holds them and steps over the rest, and Body reads one on request. Script
// bodies are read and parsed, since a script that does not parse is damage.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "component/FileIndex.h"
#include "component/TagSearch.h"
#include "format/CFLV_TemplateData.h"
#include "format/CFlashInputStream.h"
#include "format/FlvConstants.h"
#include "format/FlvPacket.h"

namespace telo::component {

// A tag as the walk hands it out.
struct WalkedTag {
  uint64_t offset = 0;
  flv::TagType type = flv::TagType::Script;
  uint32_t timestamp = 0;  // ms, the extended byte as bits 24-31
  // Body bytes the file holds: the declared size, or what a tag the file cuts off keeps.
  uint32_t bodySize = 0;
  std::array<uint8_t, flv::kPacketHeaderBytes> start{};  // the body's first bytes (up to bodySize)
  CFLV_TemplateData script;  // a script tag, read whole and parsed; empty for the others

  size_t StartBytes() const noexcept { return bodySize < start.size() ? bodySize : start.size(); }
};

class TagWalker {
 public:
  // What damage cost the walk beyond reading each byte once.
  struct Work {
    TagSearch::Work search;
    uint64_t damagedBodyBytes = 0;  // bodies of tags whose length proved false
  };

  // Walks from the stream's position. `progress` is told how far the walk has come after
  // each tag and each block searched; it may raise to end the walk.
  TagWalker(CFlashInputStream& stream, TagSearch::Progress progress);

  // The next tag into `tag`; false at the end of the file.
  bool Next(WalkedTag& tag);
  // The whole body of the tag Next handed out last, valid until the next call; null when it
  // no longer reads. The walk goes on where it was.
  const uint8_t* Body(const WalkedTag& tag);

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

  TagState ReadTag(WalkedTag& tag, uint64_t offset);
  bool MayReadBody(const flv::TagHeader& header, uint64_t offset);
  // The header's values into `tag`, and the start of a media body or the whole of a script
  // body from the file, of which `bodySize` bytes are there. False when that does not read.
  bool TakeTag(WalkedTag& tag, const flv::TagHeader& header, uint64_t offset, uint32_t bodySize);
  // True when a tag is handed out: the last, when no confirmed tag follows the damage.
  bool PassOver(WalkedTag& tag, TagState state, uint64_t offset);
  void NoteDamage(uint64_t from, uint64_t to);
  uint64_t Length() const noexcept;

  CFlashInputStream& m_stream;
  TagSearch::Progress m_progress;
  TagSearch m_search;
  std::vector<DamagedStretch> m_damaged;
  std::vector<uint8_t> m_body;  // Body's copy of a body too long for the window
  flv::TagHeader m_header;      // of the tag ReadTag looked at last
  uint64_t m_damagedBodyBytes = 0;
  uint32_t m_lastTimestamp = 0;  // of the last whole tag
  bool m_ended = false;
};

}  // namespace telo::component

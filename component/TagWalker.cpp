#include "component/TagWalker.h"

#include <algorithm>

#include "format/FlvTagHeader.h"

namespace telo::component {

TagWalker::TagWalker(CFlashInputStream& stream, TagSearch::Progress progress)
    : m_stream(stream), m_progress(progress), m_search(stream, std::move(progress)) {}

uint64_t TagWalker::Length() const noexcept {
  return m_stream.Length > 0 ? static_cast<uint64_t>(m_stream.Length) : 0;
}

bool TagWalker::Next(WalkedTag& tag) {
  while (!m_ended) {
    const uint64_t offset = static_cast<uint64_t>(m_stream.Position);
    const TagState state = ReadTag(tag, offset);
    if (state == TagState::Whole || state == TagState::EndsFile) {
      m_lastTimestamp = tag.timestamp;
      m_ended = state == TagState::EndsFile;
      if (m_progress) m_progress(static_cast<uint64_t>(m_stream.Position));
      return true;
    }
    if (PassOver(tag, state, offset)) return true;
  }
  return false;
}

const uint8_t* TagWalker::Body(const WalkedTag& tag) {
  const int64_t back = m_stream.Position;
  m_stream.Seek(static_cast<int64_t>(tag.offset + flv::kTagHeaderSize));
  const uint8_t* body = m_stream.View(tag.bodySize);
  if (!body) {
    m_body.resize(tag.bodySize);
    DWORD got = 0;
    body = m_stream.ReadBytes(m_body.data(), tag.bodySize, got) && got == tag.bodySize ? m_body.data() : nullptr;
  }
  m_stream.Seek(back);
  return body;
}

// The header is looked at before the body, so that a length no file can hold costs
// nothing. Leaves the stream after the tag's previous-tag size when the tag is whole.
TagWalker::TagState TagWalker::ReadTag(WalkedTag& tag, uint64_t offset) {
  const uint8_t* bytes = m_stream.View(flv::kTagHeaderSize);
  if (!bytes) return TagState::Unreadable;
  const flv::TagHeader header = m_header = flv::ParseTagHeader(bytes);
  if (!flv::IsReadableTagType(header.typeByte) || header.dataSize == 0) return TagState::Unreadable;
  const uint64_t end = offset + flv::kTagHeaderSize + header.dataSize;
  if (end > Length()) return TagState::PastEnd;
  if (!MayReadBody(header, offset)) return TagState::Unconfirmed;
  // The whole tag into the read-ahead window where it fits, so that a body Body is asked
  // for is still there and the window is not read twice around it.
  const uint64_t tagBytes = end + flv::kPreviousTagSizeBytes - offset;
  if (tagBytes <= CFlashInputStream::kViewLimit) m_stream.View(static_cast<DWORD>(tagBytes));
  if (!TakeTag(tag, header, offset, header.dataSize)) return TagState::Unreadable;
  m_stream.Seek(static_cast<int64_t>(end));
  uint32_t previousTagSize = 0;
  if (!m_stream.ReadField(previousTagSize, FLV_UI32, 0)) return TagState::EndsFile;
  if (previousTagSize == flv::ConfirmingTagSize(header.dataSize)) return TagState::Whole;
  // Some writers get the previous-tag size wrong; the length still holds when the file
  // ends there or a tag starts there.
  const uint64_t next = end + flv::kPreviousTagSizeBytes;
  if (next == Length() || m_search.HeaderAt(next, m_lastTimestamp)) return TagState::Whole;
  m_damagedBodyBytes += header.dataSize;
  return TagState::Implausible;
}

bool TagWalker::TakeTag(WalkedTag& tag, const flv::TagHeader& header, uint64_t offset, uint32_t bodySize) {
  tag.offset = offset;
  tag.type = static_cast<flv::TagType>(header.typeByte);
  tag.timestamp = header.timestamp;
  tag.bodySize = bodySize;
  if (tag.type == flv::TagType::Script) {
    m_stream.Seek(static_cast<int64_t>(offset));
    return tag.script.Read(m_stream);
  }
  tag.script.SetBody(nullptr, 0);
  // A media body reads when its header byte does; only its first bytes are looked at.
  m_stream.Seek(static_cast<int64_t>(offset + flv::kTagHeaderSize));
  const DWORD first = static_cast<DWORD>(tag.StartBytes());
  DWORD got = 0;
  return first > 0 && m_stream.ReadBytes(tag.start.data(), first, got) && got == first;
}

// Bodies whose length proves false were read for nothing; beyond an allowance that grows
// with the walk, a body is read only once its previous-tag size confirms it, so that no file,
// however made, makes the walk read much more than its size. Undamaged files never get there.
bool TagWalker::MayReadBody(const flv::TagHeader& header, uint64_t offset) {
  constexpr uint64_t kFreeBytes = 16 * 1024 * 1024;  // one largest body
  if (m_damagedBodyBytes + header.dataSize <= kFreeBytes + 2 * offset) return true;
  return m_search.Confirms(header, offset);
}

bool TagWalker::PassOver(WalkedTag& tag, TagState state, uint64_t offset) {
  if (const std::optional<uint64_t> next = m_search.NextTag(offset + 1, m_lastTimestamp)) {
    NoteDamage(offset, *next);
    m_stream.Seek(static_cast<int64_t>(*next));
    return false;
  }
  m_ended = true;
  bool kept = state == TagState::Implausible;
  if (state == TagState::PastEnd) {
    // What the file holds of its body, as a file cut off inside the tag keeps it.
    const uint64_t bodyStart = offset + flv::kTagHeaderSize;
    const uint64_t held = Length() > bodyStart ? Length() - bodyStart : 0;
    kept = TakeTag(tag, m_header, offset, static_cast<uint32_t>(std::min<uint64_t>(held, m_header.dataSize)));
  }
  const uint64_t tagEnd = offset + flv::kTagHeaderSize + m_header.dataSize;
  NoteDamage(kept ? std::min(tagEnd, Length()) : offset, Length());
  if (m_progress) m_progress(Length());
  return kept;
}

void TagWalker::NoteDamage(uint64_t from, uint64_t to) {
  if (to <= from) return;
  if (!m_damaged.empty() && m_damaged.back().offset + m_damaged.back().bytes == from) {
    m_damaged.back().bytes += to - from;
  } else {
    m_damaged.push_back({from, to - from});
  }
}

}  // namespace telo::component

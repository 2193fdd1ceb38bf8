#include "component/TagWalker.h"

#include <algorithm>

#include "format/FlvTagHeader.h"

namespace telo::component {

TagWalker::TagWalker(CFlashInputStream& stream, TagSearch::Progress progress)
    : m_stream(stream), m_progress(progress), m_search(stream, std::move(progress)) {}

uint64_t TagWalker::Length() const noexcept {
  return m_stream.Length > 0 ? static_cast<uint64_t>(m_stream.Length) : 0;
}

bool TagWalker::Next(CFLV_TemplateData& tag, uint64_t& offset) {
  while (!m_ended) {
    offset = static_cast<uint64_t>(m_stream.Position);
    const TagState state = ReadTag(tag, offset);
    if (state == TagState::Whole || state == TagState::EndsFile) {
      m_lastTimestamp = tag.Timestamp;
      m_ended = state == TagState::EndsFile;
      if (m_progress) m_progress(static_cast<uint64_t>(m_stream.Position));
      return true;
    }
    if (PassOver(tag, state, offset)) return true;
  }
  return false;
}

// The header is looked at before the body is read, so that a length no file can hold costs
// nothing. Leaves the stream after the tag's previous-tag size when the tag is whole.
TagWalker::TagState TagWalker::ReadTag(CFLV_TemplateData& tag, uint64_t offset) {
  uint8_t bytes[flv::kTagHeaderSize] = {};
  DWORD got = 0;
  if (!m_stream.ReadBytes(bytes, sizeof bytes, got) || got < sizeof bytes) return TagState::Unreadable;
  const flv::TagHeader header = flv::ParseTagHeader(bytes);
  if (!flv::IsReadableTagType(header.typeByte) || header.dataSize == 0) return TagState::Unreadable;
  const uint64_t end = offset + flv::kTagHeaderSize + header.dataSize;
  if (end > Length()) return TagState::PastEnd;
  if (!MayReadBody(header, offset)) return TagState::Unconfirmed;
  m_stream.Seek(static_cast<int64_t>(offset));
  if (!tag.Read(m_stream)) return TagState::Unreadable;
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

// Bodies whose length proves false were read for nothing; beyond an allowance that grows
// with the walk, a body is read only once its previous-tag size confirms it, so that no file,
// however made, makes the walk read much more than its size. Undamaged files never get there.
bool TagWalker::MayReadBody(const flv::TagHeader& header, uint64_t offset) {
  constexpr uint64_t kFreeBytes = 16 * 1024 * 1024;  // one largest body
  if (m_damagedBodyBytes + header.dataSize <= kFreeBytes + 2 * offset) return true;
  return m_search.Confirms(header, offset);
}

bool TagWalker::PassOver(CFLV_TemplateData& tag, TagState state, uint64_t offset) {
  if (const std::optional<uint64_t> next = m_search.NextTag(offset + 1, m_lastTimestamp)) {
    NoteDamage(offset, *next);
    m_stream.Seek(static_cast<int64_t>(*next));
    return false;
  }
  m_ended = true;
  bool kept = state == TagState::Implausible;
  if (state == TagState::PastEnd) {
    m_stream.Seek(static_cast<int64_t>(offset));
    kept = tag.Read(m_stream);
  }
  const uint64_t tagEnd = offset + flv::kTagHeaderSize + static_cast<uint32_t>(tag.DataSize);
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

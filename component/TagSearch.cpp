#include "component/TagSearch.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "format/FlvConstants.h"

namespace telo::component {

namespace {

// Each search reads blocks of growing size, so that one finding the next tag d bytes on
// reads about d bytes, however many searches a file calls for.
constexpr size_t kFirstBlock = 64;
constexpr size_t kLargestBlock = 256 * 1024;
// The smallest tag: its header, a body's first byte, its previous-tag size.
constexpr uint64_t kSmallestTag = flv::kTagHeaderSize + 1 + flv::kPreviousTagSizeBytes;
// A tag whose stream id is not 0 is believed only this close to the last tag's time.
constexpr int64_t kNearMs = 60 * 1000;
// Far reads of previous-tag sizes allowed: a few at any point, then one per 64 KiB passed.
constexpr uint64_t kFreeFarReads = 64;
constexpr uint64_t kBytesPerFarRead = 64 * 1024;

// The bytes of a block that can be a tag type, in file order. memchr does the skipping, once
// per type and occurrence, so that long runs of other bytes cost little even unoptimised.
class TypeBytes {
 public:
  TypeBytes(const uint8_t* begin, const uint8_t* end) noexcept : m_end(end) {
    for (size_t i = 0; i < kTypes.size(); ++i) m_next[i] = Find(begin, kTypes[i]);
  }

  // The next one; the end of the block when none is left.
  const uint8_t* Next() noexcept {
    size_t first = 0;
    for (size_t i = 1; i < kTypes.size(); ++i)
      if (m_next[i] < m_next[first]) first = i;
    const uint8_t* at = m_next[first];
    if (at != m_end) m_next[first] = Find(at + 1, kTypes[first]);
    return at;
  }

 private:
  static constexpr std::array<uint8_t, 3> kTypes = {flv::Code(flv::TagType::Audio), flv::Code(flv::TagType::Video),
                                                    flv::Code(flv::TagType::Script)};

  const uint8_t* Find(const uint8_t* from, uint8_t value) const noexcept {
    const void* hit = std::memchr(from, value, static_cast<size_t>(m_end - from));
    return hit ? static_cast<const uint8_t*>(hit) : m_end;
  }

  const uint8_t* m_end;
  std::array<const uint8_t*, 3> m_next{};
};

uint32_t BigEndian32(const uint8_t* b) noexcept {
  return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 |
         b[3];
}

}  // namespace

uint64_t TagSearch::Length() const noexcept { return m_stream.Length > 0 ? static_cast<uint64_t>(m_stream.Length) : 0; }

std::optional<uint64_t> TagSearch::NextTag(uint64_t from, uint32_t lastTimestamp) {
  const uint64_t length = Length();
  size_t block = kFirstBlock;
  for (uint64_t start = from; start <= length && length - start >= kSmallestTag;) {
    const size_t fill = FillBlock(start, block);
    block = std::min(block * 4, kLargestBlock);
    if (fill < flv::kTagHeaderSize) break;  // the file no longer reads
    // Every position whose header lies whole in the block; the next block starts after them.
    const size_t positions = fill - (flv::kTagHeaderSize - 1);
    if (const std::optional<uint64_t> found = ScanBlock(positions, lastTimestamp)) return found;
    start += positions;
    if (m_progress) m_progress(start);
  }
  return std::nullopt;
}

size_t TagSearch::FillBlock(uint64_t start, size_t size) {
  if (m_block.size() < size) m_block.resize(size);
  m_blockStart = start;
  m_blockFill = 0;
  if (!m_stream.Seek(static_cast<int64_t>(start))) return 0;
  DWORD got = 0;
  if (!m_stream.ReadBytes(m_block.data(), static_cast<DWORD>(size), got)) return 0;
  m_blockFill = got;
  m_work.bytesRead += got;
  return m_blockFill;
}

std::optional<uint64_t> TagSearch::ScanBlock(size_t positions, uint32_t lastTimestamp) {
  const uint8_t* base = m_block.data();
  TypeBytes types(base, base + positions);
  for (const uint8_t* at = types.Next(); at != base + positions; at = types.Next()) {
    const uint64_t offset = m_blockStart + static_cast<uint64_t>(at - base);
    const flv::TagHeader header = flv::ParseTagHeader(at);
    if (Plausible(header, offset, lastTimestamp) && Confirms(header, offset)) return offset;
  }
  return std::nullopt;
}

bool TagSearch::Plausible(const flv::TagHeader& header, uint64_t at, uint32_t lastTimestamp) const {
  const uint64_t length = Length();
  if (at > length || length - at < flv::kTagHeaderSize) return false;
  if (!flv::FitsAsTag(header, length - at - flv::kTagHeaderSize)) return false;
  // Writers put 0 there; a tag that does not must at least carry on the stream's time.
  const int64_t apart = static_cast<int64_t>(header.timestamp) - static_cast<int64_t>(lastTimestamp);
  return header.streamId == 0 || (apart <= kNearMs && apart >= -kNearMs);
}

bool TagSearch::Confirms(const flv::TagHeader& header, uint64_t at) {
  ++m_work.candidates;
  const uint64_t sizeAt = at + flv::kTagHeaderSize + header.dataSize;
  uint32_t previous = 0;
  if (sizeAt >= m_blockStart && sizeAt - m_blockStart + flv::kPreviousTagSizeBytes <= m_blockFill) {
    previous = BigEndian32(m_block.data() + (sizeAt - m_blockStart));
  } else {
    // Each such read fills the stream's window; only so many per byte passed, so that
    // headers made to look plausible cannot make a search read the file over and over.
    if (m_work.farReads >= kFreeFarReads + at / kBytesPerFarRead) return false;
    ++m_work.farReads;
    // The block stays as it is; the next one is read afresh anyway.
    if (!m_stream.Seek(static_cast<int64_t>(sizeAt)) || !m_stream.ReadField(previous, FLV_UI32, 0)) return false;
  }
  return previous == flv::ConfirmingTagSize(header.dataSize);
}

bool TagSearch::HeaderAt(uint64_t position, uint32_t lastTimestamp) {
  const int64_t back = m_stream.Position;
  uint8_t bytes[flv::kTagHeaderSize] = {};
  DWORD got = 0;
  const bool read = m_stream.Seek(static_cast<int64_t>(position)) &&
                    m_stream.ReadBytes(bytes, sizeof bytes, got) && got == sizeof bytes;
  m_stream.Seek(back);
  return read && Plausible(flv::ParseTagHeader(bytes), position, lastTimestamp);
}

}  // namespace telo::component

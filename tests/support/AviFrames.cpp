/*
 * Extracts video frames from an in-memory AVI file in one pass over its top-level chunks. The movi
 * list fills the frame vector, and idx1 then sets flags on frames already there, so an index
 * placed before the list changes nothing. Chunk lengths are checked against the bytes left before
 * a visitor sees the chunk.
 */
#include "support/AviFrames.h"

#include <algorithm>
#include <cstring>

namespace telo::test {
namespace {

constexpr uint32_t kAviKeyFrame = 0x10;  // AVIIF_KEYFRAME of an idx1 entry

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool IsId(const uint8_t* p, const char (&id)[5]) { return std::memcmp(p, id, 4) == 0; }

struct Chunk {
  const uint8_t* id;
  const uint8_t* data;
  size_t size;
};

// The chunks of [begin, begin + size), each padded to an even length; stops at the first
// chunk that does not fit.
template <typename Visit>
void ForEachChunk(const uint8_t* begin, size_t size, Visit visit) {
  size_t pos = 0;
  // pos never passes size, so the unsigned subtraction cannot wrap.
  while (size - pos >= 8) {
    const size_t length = Le32(begin + pos + 4);
    if (length > size - pos - 8) return;
    visit(Chunk{begin + pos, begin + pos + 8, length});
    pos += 8 + length;
    // A length of 5 moves pos by 13, then over one pad byte; a pad missing at the very end is
    // tolerated.
    if (length % 2 && pos < size) ++pos;
  }
}

void ReadMovi(const Chunk& movi, std::vector<AviFrame>& frames) {
  ForEachChunk(movi.data + 4, movi.size - 4, [&](const Chunk& c) {
    if (IsId(c.id, "00dc") || IsId(c.id, "00db")) frames.push_back(AviFrame{{c.data, c.data + c.size}, false});
  });
}

void ReadIndex(const Chunk& idx1, std::vector<AviFrame>& frames) {
  size_t frame = 0;
  // Entries pair with frames by order, not by offset; entries of other streams use up no frame.
  for (size_t pos = 0; idx1.size - pos >= 16 && frame < frames.size(); pos += 16) {
    const uint8_t* entry = idx1.data + pos;
    if (!IsId(entry, "00dc") && !IsId(entry, "00db")) continue;
    frames[frame++].keyFrame = (Le32(entry + 4) & kAviKeyFrame) != 0;
  }
}

}  // namespace

std::vector<AviFrame> ReadAviVideoFrames(const std::vector<uint8_t>& file) {
  std::vector<AviFrame> frames;
  if (file.size() < 12 || !IsId(file.data(), "RIFF") || !IsId(file.data() + 8, "AVI ")) return frames;
  // The RIFF size counts from offset 8: a claim of 1000 in a 100-byte file is cut to 92, leaving
  // 88 bytes of chunks from offset 12.
  const size_t riffBytes = std::min<size_t>(Le32(file.data() + 4), file.size() - 8);
  if (riffBytes < 4) return frames;
  bool movi = false;
  ForEachChunk(file.data() + 12, riffBytes - 4, [&](const Chunk& c) {
    if (IsId(c.id, "LIST") && c.size >= 4 && IsId(c.data, "movi")) {
      ReadMovi(c, frames);
      movi = true;
    } else if (IsId(c.id, "idx1")) {
      ReadIndex(c, frames);
    }
  });
  if (!movi) frames.clear();
  return frames;
}

}  // namespace telo::test

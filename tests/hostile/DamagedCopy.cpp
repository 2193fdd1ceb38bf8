/*
 * Makes one chosen kind of damage in a copy of an FLV file and records what a reader should skip.
 * The tags are first located by walking the sizes in the intact file, and the chosen tag's offset
 * and size then steer the edit. A separate search picks a tag whose loss harms pictures but not
 * the whole stream.
 */
#include "hostile/DamagedCopy.h"

#include <random>
#include <stdexcept>

namespace telo::hostile {

namespace {

constexpr uint8_t kVideo = 9;
constexpr size_t kZeroed = 64;
constexpr size_t kGarbage = 1500;

uint32_t DataSizeAt(const Bytes& file, uint64_t offset) {
  return uint32_t{file[offset + 1]} << 16 | uint32_t{file[offset + 2]} << 8 | file[offset + 3];
}

Bytes Garbage() {
  std::mt19937 random(21);  // the same bytes every run
  Bytes bytes(kGarbage);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

}  // namespace

std::string NameOf(Damage damage) {
  switch (damage) {
    case Damage::ZeroedHeader: return "zeroed_header";
    case Damage::InsertedGarbage: return "inserted_garbage";
    case Damage::LyingSize: return "lying_size";
    case Damage::CutInHalf: return "cut_in_half";
  }
  return "";
}

// The walk starts behind the 9-byte header and the first 4-byte previous-tag size. Each step is 15
// bytes plus the body: 11 of tag header and 4 of trailing size. The length is tested before the
// subtraction, which would otherwise wrap around.
std::vector<uint64_t> TagOffsetsOf(const Bytes& file) {
  std::vector<uint64_t> offsets;
  uint64_t at = 13;
  while (file.size() >= at + 15 && file.size() - at - 15 >= DataSizeAt(file, at)) {
    offsets.push_back(at);
    at += 15 + DataSizeAt(file, at);
  }
  return offsets;
}

DamagedCopy Damaged(const Bytes& file, Damage damage, size_t tag) {
  const std::vector<uint64_t> offsets = TagOffsetsOf(file);
  if (tag >= offsets.size()) throw std::out_of_range("no such tag");
  const uint64_t at = offsets[tag];
  const uint32_t size = DataSizeAt(file, at);
  const auto position = [&](uint64_t offset) { return file.begin() + static_cast<std::ptrdiff_t>(offset); };
  DamagedCopy copy;
  copy.bytes = file;
  copy.offset = at;
  copy.length = 15 + uint64_t{size};
  copy.tagLost = true;
  switch (damage) {
    case Damage::ZeroedHeader:
      if (copy.length < kZeroed) throw std::invalid_argument("a tag shorter than the zeroed stretch");
      std::fill(copy.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                copy.bytes.begin() + static_cast<std::ptrdiff_t>(at + kZeroed), 0);
      break;
    case Damage::InsertedGarbage: {
      const Bytes garbage = Garbage();
      copy.bytes.insert(copy.bytes.begin() + static_cast<std::ptrdiff_t>(at), garbage.begin(), garbage.end());
      copy.length = kGarbage;
      copy.tagLost = false;
      // Moved adds this to offsets from the insertion point on, so the tag itself counts as moved.
      copy.shift = static_cast<int64_t>(kGarbage);
      break;
    }
    case Damage::LyingSize:
      copy.bytes[at + 1] = 0xFF;
      copy.bytes[at + 2] = 0xFF;
      copy.bytes[at + 3] = 0xF0;
      break;
    case Damage::CutInHalf: {
      // For a 101-byte body 11 + 50 = 61 of 116 bytes stay, so later tags move by -55.
      const uint64_t kept = 11 + uint64_t{size} / 2;
      copy.bytes.assign(file.begin(), position(at + kept));
      copy.bytes.insert(copy.bytes.end(), position(at + copy.length), file.end());
      copy.shift = static_cast<int64_t>(kept) - static_cast<int64_t>(copy.length);
      copy.length = kept;
      break;
    }
  }
  return copy;
}

size_t InterFrameNearMiddle(const Bytes& file) {
  const std::vector<uint64_t> offsets = TagOffsetsOf(file);
  for (size_t i = 0; i < offsets.size(); ++i) {
    const uint64_t at = offsets[i];
    // The minimum size also keeps the reads at 11 and 12 inside the body.
    if (at < file.size() / 2 || file[at] != kVideo || DataSizeAt(file, at) < kZeroed) continue;
    const uint8_t first = file[at + 11];
    const uint8_t codecId = first & 0x0F;
    const bool avcLike = codecId == 7 || codecId == 12;
    if (first >> 4 == 2 && (!avcLike || file[at + 12] == 1)) return i;
  }
  throw std::runtime_error("no inter frame past the middle");
}

}  // namespace telo::hostile

/*
 * Builds the decoder configuration record of an H.264 stream from its parameter sets, and reads a
 * record back for its fixed fields and picture size. Both ways share one walk through the start of
 * the sequence set, run on a copy without emulation prevention bytes. The fields have variable
 * length, so even those nobody wants must be read in order to reach the ones behind them. Failures
 * are left to the bit reader and checked once, after the last field.
 */
#include "format/AvcConfiguration.h"

#include <vector>

#include "format/BitReader.h"

namespace telo::flv {

namespace {

constexpr size_t kFixedFields = 6;  // version, profile, compatibility, level, length size, SPS count
constexpr uint8_t kNalTypeSps = 7;
constexpr uint32_t kMaxMacroblocks = 1 << 16;  // per side, beyond any level's pictures

// Decides both whether the sequence set is read with chroma fields and whether the record gets its
// four-byte tail, so the two cannot disagree.
bool HasChromaFields(uint32_t profile) noexcept {
  switch (profile) {
    case 100: case 110: case 122: case 244: case 44: case 83: case 86: case 118: case 128: case 138: case 139:
    case 134: case 135:
      return true;
    default:
      return false;
  }
}

// The values are dropped, but the walk must follow them to know how many codes the list holds.
// Once next becomes 0 no further code is read: a first delta of -8 gives (8 - 8 + 256) % 256 = 0,
// and that single code stands for the whole list.
void SkipScalingList(BitReader& bits, int size) noexcept {
  int32_t last = 8, next = 8;
  for (int j = 0; j < size && !bits.Failed(); ++j) {
    if (next != 0) next = (last + bits.SignedGolomb() + 256) % 256;
    last = next == 0 ? last : next;
  }
}

struct Chroma {
  uint32_t format = 1;  // 4:2:0 unless the profile says otherwise
  bool separatePlanes = false;
  uint32_t lumaDepthMinus8 = 0;
  uint32_t chromaDepthMinus8 = 0;
};

Chroma ReadChromaFields(BitReader& bits) noexcept {
  Chroma chroma;
  chroma.format = bits.UnsignedGolomb();
  if (chroma.format == 3) chroma.separatePlanes = bits.Flag();
  chroma.lumaDepthMinus8 = bits.UnsignedGolomb();
  chroma.chromaDepthMinus8 = bits.UnsignedGolomb();
  bits.Flag();  // qpprime_y_zero_transform_bypass_flag
  if (bits.Flag()) {  // seq_scaling_matrix_present_flag
    // 4:4:4 carries 12 lists, the other formats 8; the first six are 4x4 with 16 entries, the rest
    // 8x8 with 64.
    const int lists = chroma.format != 3 ? 8 : 12;
    for (int i = 0; i < lists && !bits.Failed(); ++i) {
      if (bits.Flag()) SkipScalingList(bits, i < 6 ? 16 : 64);
    }
  }
  return chroma;
}

void SkipPictureOrderFields(BitReader& bits) noexcept {
  const uint32_t type = bits.UnsignedGolomb();
  if (type == 0) {
    bits.UnsignedGolomb();  // log2_max_pic_order_cnt_lsb_minus4
  } else if (type == 1) {
    bits.Flag();
    bits.SignedGolomb();
    bits.SignedGolomb();
    const uint32_t cycle = bits.UnsignedGolomb();
    // The count comes from the stream and may be huge, so a failed reader ends the loop early.
    for (uint32_t i = 0; i < cycle && !bits.Failed(); ++i) bits.SignedGolomb();
  }
}

// A sequence set's fields up to its chroma fields, which only High profiles have.
Chroma ReadSequenceStart(BitReader& bits) noexcept {
  const uint32_t profile = bits.Bits(8);
  bits.Skip(16);          // constraint flags, level
  bits.UnsignedGolomb();  // seq_parameter_set_id
  return HasChromaFields(profile) ? ReadChromaFields(bits) : Chroma{};
}

Chroma ChromaOf(const NalUnit& sequenceSet) {
  // The NAL header byte is not part of the payload. The caller has already checked that the unit
  // has at least 4 bytes.
  const std::vector<uint8_t> rbsp = UnescapedPayload(sequenceSet.data + 1, sequenceSet.size - 1);
  BitReader bits(rbsp.data(), rbsp.size());
  return ReadSequenceStart(bits);
}

// Writes a 16-bit big-endian length and then the unit with its header byte. The length would be
// cut above 0xFFFF, so the caller refuses larger units first.
void AppendUnit(std::vector<uint8_t>& out, const NalUnit& unit) {
  out.push_back(static_cast<uint8_t>(unit.size >> 8));
  out.push_back(static_cast<uint8_t>(unit.size));
  out.insert(out.end(), unit.data, unit.data + unit.size);
}

}  // namespace

std::vector<uint8_t> MakeAvcConfiguration(const NalUnit& sequenceSet, const NalUnit& pictureSet) {
  // Four bytes are the NAL header plus the profile, compatibility and level copied below.
  if (sequenceSet.size < 4 || sequenceSet.size > 0xFFFF || pictureSet.size > 0xFFFF) return {};
  const uint8_t* sps = sequenceSet.data;
  // Version 1; profile, compatibility and level as the sequence set has them; six reserved
  // bits and lengthSizeMinusOne 3; three reserved bits and one sequence set.
  std::vector<uint8_t> record = {1, sps[1], sps[2], sps[3], 0xFF, 0xE1};
  AppendUnit(record, sequenceSet);
  record.push_back(1);
  AppendUnit(record, pictureSet);
  // The reserved bits above each field are ones, so 8-bit 4:2:0 ends the record with FD F8 F8 00.
  if (HasChromaFields(sps[1])) {
    const Chroma chroma = ChromaOf(sequenceSet);
    record.push_back(static_cast<uint8_t>(0xFC | (chroma.format & 3)));
    record.push_back(static_cast<uint8_t>(0xF8 | (chroma.lumaDepthMinus8 & 7)));
    record.push_back(static_cast<uint8_t>(0xF8 | (chroma.chromaDepthMinus8 & 7)));
    record.push_back(0);  // no sequence parameter set extensions
  }
  return record;
}

bool ParseAvcSequenceSize(const uint8_t* nal, size_t size, int& width, int& height) {
  if (size < 2 || (nal[0] & 0x1F) != kNalTypeSps) return false;
  const std::vector<uint8_t> rbsp = UnescapedPayload(nal + 1, size - 1);
  BitReader bits(rbsp.data(), rbsp.size());
  const Chroma chroma = ReadSequenceStart(bits);
  bits.UnsignedGolomb();  // log2_max_frame_num_minus4
  SkipPictureOrderFields(bits);
  bits.UnsignedGolomb();  // max_num_ref_frames
  bits.Flag();            // gaps_in_frame_num_value_allowed_flag
  // Both sizes are stored minus one. The reader's largest code is 2^32 - 2, so adding 1 does not
  // wrap.
  const uint32_t widthMbs = bits.UnsignedGolomb() + 1;
  const uint32_t heightUnits = bits.UnsignedGolomb() + 1;
  const bool frameMbsOnly = bits.Flag();
  if (!frameMbsOnly) bits.Flag();  // mb_adaptive_frame_field_flag
  bits.Flag();                     // direct_8x8_inference_flag
  uint32_t crop[4] = {0, 0, 0, 0};  // left, right, top, bottom
  if (bits.Flag()) {
    for (uint32_t& c : crop) c = bits.UnsignedGolomb();
  }
  // The bound also keeps the results within int: 65536 units of 16 lines, doubled for fields, are
  // 2097152.
  if (bits.Failed() || widthMbs > kMaxMacroblocks || heightUnits > kMaxMacroblocks) return false;

  const bool planar = chroma.format == 0 || chroma.separatePlanes;
  // Crop offsets count chroma samples, so 4:2:0 steps by two luma samples each way and 4:2:2 only
  // across; monochrome, 4:4:4 and separate planes step by one.
  const uint32_t subWidth = planar || chroma.format == 3 ? 1 : 2;
  const uint32_t subHeight = planar || chroma.format != 1 ? 1 : 2;
  // Without frame-only coding the height counts field units, half as many for the same picture,
  // and vertical crop steps double too. A progressive 1920x1080 picture has 120 by 68 macroblocks,
  // 1088 lines, and a bottom crop of 4 takes off 2 * 4 = 8; a field-coded one has 34 units, 34 *
  // 16 * 2 = 1088, and a crop of 2 takes off the same 8.
  const uint32_t fieldFactor = frameMbsOnly ? 1 : 2;
  const uint64_t fullWidth = uint64_t{widthMbs} * 16;
  const uint64_t fullHeight = uint64_t{heightUnits} * 16 * fieldFactor;
  const uint64_t cropWidth = uint64_t{subWidth} * (uint64_t{crop[0]} + crop[1]);
  const uint64_t cropHeight = uint64_t{subHeight} * fieldFactor * (uint64_t{crop[2]} + crop[3]);
  // Cropping everything away would leave no picture, and cropping more would wrap the unsigned
  // subtraction.
  if (cropWidth >= fullWidth || cropHeight >= fullHeight) return false;
  width = static_cast<int>(fullWidth - cropWidth);
  height = static_cast<int>(fullHeight - cropHeight);
  return true;
}

bool ParseAvcConfiguration(const uint8_t* record, size_t size, AvcConfiguration& configuration) {
  configuration = AvcConfiguration{};
  if (size < kFixedFields || record[0] != 1) return false;
  configuration.profile = record[1];
  configuration.level = record[3];
  configuration.nalLengthSize = (record[4] & 3) + 1;
  const int sequenceSets = record[5] & 0x1F;
  // The fixed fields are already filled in, so a record without a sequence set still succeeds,
  // with size 0 by 0.
  if (sequenceSets < 1 || size - kFixedFields < 2) return true;
  const size_t length = static_cast<size_t>(record[6]) << 8 | record[7];
  // Keeps the parameter set inside the record before its bytes are parsed.
  if (length > size - kFixedFields - 2) return true;
  int width = 0, height = 0;
  if (ParseAvcSequenceSize(record + kFixedFields + 2, length, width, height)) {
    configuration.width = width;
    configuration.height = height;
  }
  return true;
}

}  // namespace telo::flv

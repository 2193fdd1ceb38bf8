/*
 * Lays out a PCM description as the bytes of a wave format header. Build first settles the channel
 * count and speaker mask, deriving a mask when none is given and reconciling it otherwise, then
 * computes the sizes from the settled count. WriteBasic fills the first 18 bytes in both cases,
 * and more than two channels add 22 more. Nothing is kept between calls.
 */
#include "component/PcmFormat.h"

#include <bitset>

namespace telo::component {

namespace {

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;
constexpr uint16_t kExtensibleExtraSize = 22;
// KSDATAFORMAT_SUBTYPE_PCM, {00000001-0000-0010-8000-00AA00389B71}, as stored.
constexpr std::array<uint8_t, 16> kSubtypePcm = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint32_t kSpeakerBits = 0x3FFFF;  // the 18 defined speaker positions

void Put16(uint8_t* out, uint16_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
}

// Low byte first whatever the machine's order: 44100, or 0xAC44, is stored as 44 AC 00 00.
void Put32(uint8_t* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

struct Layout {
  int32_t channels;
  int32_t mask;
};

// By channel count 1 to 12: the speakers a derived layout keeps, and their mask.
constexpr std::array<Layout, 12> kDerivedLayouts = {{{1, 0x3},
                                                     {2, 0x3},
                                                     {3, 0xB},
                                                     {3, 0x7},
                                                     {4, 0xF},
                                                     {4, 0x33},
                                                     {5, 0x37},
                                                     {5, 0x3B},
                                                     {6, 0x3F},
                                                     {6, 0x633},
                                                     {7, 0x637},
                                                     {8, 0x63F}}};

// By channel count 1 to 8: the mask that replaces one naming another number of speakers.
constexpr std::array<int32_t, 8> kReconciledMasks = {0x1, 0x3, 0xB, 0x33, 0x37, 0x3F, 0x637, 0x63F};

}  // namespace

void PcmFormat::WriteBasic(uint8_t* out, uint16_t formatTag, uint16_t channels, uint32_t samplesPerSecond,
                           uint32_t averageBytesPerSecond, uint16_t blockAlign, uint16_t bitsPerSample,
                           uint16_t extraSize) {
  Put16(out, formatTag);
  Put16(out + 2, channels);
  Put32(out + 4, samplesPerSecond);
  Put32(out + 8, averageBytesPerSecond);
  Put16(out + 12, blockAlign);
  Put16(out + 14, bitsPerSample);
  Put16(out + 16, extraSize);
}

// channels is read and written: 6 comes back as 4 with mask 0x33. A count outside 1 to 12 stays as
// it is and gets mask 0x3.
void PcmFormat::DeriveChannelMask(int32_t& channels, int32_t& mask) {
  mask = 0x3;
  if (channels < 1 || channels > static_cast<int32_t>(kDerivedLayouts.size())) return;
  const Layout& layout = kDerivedLayouts[static_cast<size_t>(channels - 1)];
  channels = layout.channels;
  mask = layout.mask;
}

// Only the mask changes, never the count. Six channels with mask 0x3 get 0x3F, while 0x60F already
// names six speakers and stays. A mismatched mask also stays when the count is outside 1 to 8.
void PcmFormat::ReconcileChannelMask(int32_t channels, int32_t& mask) {
  const auto speakers = std::bitset<32>(static_cast<uint32_t>(mask) & kSpeakerBits).count();
  if (static_cast<int64_t>(speakers) == channels) return;
  if (channels < 1 || channels > static_cast<int32_t>(kReconciledMasks.size())) return;
  mask = kReconciledMasks[static_cast<size_t>(channels - 1)];
}

size_t PcmFormat::Build(const PcmDescription& pcm, Header& header) {
  int32_t channels = pcm.channels;
  int32_t mask = pcm.channelMask;
  if (mask == 0)
    DeriveChannelMask(channels, mask);
  else
    ReconcileChannelMask(channels, mask);
  // Must follow the mask step, which may have lowered the channel count. 16 bits in 2 channels
  // give 4 bytes a block, and at 48000 Hz 192000 bytes a second.
  const int64_t blockAlign = int64_t{pcm.bitsPerSample} * channels / 8;
  const int64_t bytesPerSecond = blockAlign * pcm.sampleRate;
  const bool extensible = channels > 2;
  // Clears all 40 bytes, so nothing of an earlier header remains behind an 18-byte one.
  header.fill(0);
  WriteBasic(header.data(), extensible ? kWaveFormatExtensible : kWaveFormatPcm, static_cast<uint16_t>(channels),
             static_cast<uint32_t>(pcm.sampleRate), static_cast<uint32_t>(bytesPerSecond),
             static_cast<uint16_t>(blockAlign), static_cast<uint16_t>(pcm.bitsPerSample),
             extensible ? kExtensibleExtraSize : 0);
  // The plain header has no field for the mask, so it is dropped for one or two channels.
  if (!extensible) return kBasicSize;
  // The valid bits per sample are given as the full sample size.
  Put16(header.data() + 18, static_cast<uint16_t>(pcm.bitsPerSample));
  Put32(header.data() + 20, static_cast<uint32_t>(mask));
  for (size_t i = 0; i < kSubtypePcm.size(); ++i) header[24 + i] = kSubtypePcm[i];
  return kExtensibleSize;
}

}  // namespace telo::component

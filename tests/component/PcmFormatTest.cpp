// The PCM headers leading delivered sound, and the speaker-mask rules behind them.
#include "component/PcmFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace telo::component {
namespace {

struct DeriveCase {
  int32_t channels;
  int32_t expectedChannels;
  int32_t expectedMask;
};

TEST(PcmFormatTest, DerivedMasksFollowTheChannelCount) {
  const std::vector<DeriveCase> cases = {{1, 1, 0x3},   {2, 2, 0x3},    {3, 3, 0xB},    {4, 3, 0x7},  {5, 4, 0xF},
                                         {6, 4, 0x33},  {7, 5, 0x37},   {8, 5, 0x3B},   {9, 6, 0x3F}, {10, 6, 0x633},
                                         {11, 7, 0x637}, {12, 8, 0x63F}, {13, 13, 0x3}, {0, 0, 0x3},  {-1, -1, 0x3}};
  for (const DeriveCase& c : cases) {
    int32_t channels = c.channels;
    int32_t mask = 0;
    PcmFormat::DeriveChannelMask(channels, mask);
    EXPECT_EQ(channels, c.expectedChannels) << c.channels << " channels";
    EXPECT_EQ(mask, c.expectedMask) << c.channels << " channels";
  }
}

struct ReconcileCase {
  int32_t channels;
  int32_t mask;
  int32_t expected;
};

TEST(PcmFormatTest, MasksNamingAnotherSpeakerCountAreReplaced) {
  const std::vector<ReconcileCase> cases = {
      {1, 0x4, 0x4},         // one speaker named: kept
      {2, 0x4, 0x3},         {3, 0x3, 0xB},   {4, 0x3, 0x33},  {5, 0x3, 0x37}, {6, 0x3, 0x3F},
      {7, 0x3, 0x637},       {8, 0x3, 0x63F}, {9, 0x3, 0x3},   // no layout for 9: kept
      {6, 0x3F, 0x3F},       // six speakers for six channels: kept
      {2, 0x40003, 0x40003}, // bits above the 18 speakers do not count
      {1, 0x40003, 0x1},
  };
  for (const ReconcileCase& c : cases) {
    int32_t mask = c.mask;
    PcmFormat::ReconcileChannelMask(c.channels, mask);
    EXPECT_EQ(mask, c.expected) << c.channels << " channels, mask " << c.mask;
  }
}

TEST(PcmFormatTest, StereoGetsAPlainWaveFormat) {
  PcmFormat::Header header;
  ASSERT_EQ(PcmFormat::Build({44100, 2, 16, 3}, header), 18u);
  const std::vector<uint8_t> expected = {0x01, 0x00, 0x02, 0x00, 0x44, 0xAC, 0x00, 0x00, 0x10, 0xB1, 0x02,
                                         0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + 18), expected);
}

TEST(PcmFormatTest, MoreThanTwoChannelsGetTheExtensibleFormat) {
  PcmFormat::Header header;
  // Six channels, no mask: the derived layout keeps four speakers (mask 0x33).
  ASSERT_EQ(PcmFormat::Build({48000, 6, 16, 0}, header), 40u);
  const std::vector<uint8_t> expected = {
      0xFE, 0xFF, 0x04, 0x00, 0x80, 0xBB, 0x00, 0x00, 0x00, 0xDC, 0x05, 0x00, 0x08, 0x00,  // 4 ch, 48 kHz, 8 B
      0x10, 0x00, 0x16, 0x00, 0x10, 0x00, 0x33, 0x00, 0x00, 0x00,                          // 16 bits, mask
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()), expected);
}

}  // namespace
}  // namespace telo::component

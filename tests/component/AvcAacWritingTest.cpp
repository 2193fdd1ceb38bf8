// H.264 and AAC as written over the reference media library, whose encoders hold frames
// back and reorder them as B-frames do: the tags that timing makes, on both platforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MediaObjects.h"
#include "WritingFixture.h"
#include "component/FourCC.h"
#include "component/HeldAudioTags.h"
#include "format/AvcConfiguration.h"

namespace telo::test {
namespace {

constexpr uint8_t kAudioTag = 8;
constexpr uint8_t kVideoTag = 9;

struct AvcTag {
  uint8_t header = 0;  // frame type and codec id
  uint8_t packetType = 0;
  int32_t composition = 0;
  uint32_t timestamp = 0;
  std::vector<uint8_t> payload;
};

std::vector<AvcTag> AvcTags(const FlvFileView& view) {
  std::vector<AvcTag> tags;
  for (const FlvTagView& tag : view.TagsOfType(kVideoTag)) {
    if (tag.data.size() < 5) {
      ADD_FAILURE() << "a video tag of " << tag.data.size() << " bytes";
      continue;
    }
    int32_t composition = tag.data[2] << 16 | tag.data[3] << 8 | tag.data[4];
    if (composition & 0x800000) composition -= 0x1000000;
    tags.push_back({tag.data[0], tag.data[1], composition, tag.timestamp, {tag.data.begin() + 5, tag.data.end()}});
  }
  return tags;
}

// A picture's bytes as MediaObjects::Picture makes them, which the reference encoder keeps.
std::vector<uint8_t> PictureBytes(LONG width, LONG height, uint8_t seed) {
  std::vector<uint8_t> bytes(MediaObjects::I420Size(width, height));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed + i);
  return bytes;
}

class AvcAacWritingTest : public WritingFixture {
 protected:
  void ChooseAvc(double frameRate) {
    const LONG index = OfferedVideoIndex(component::kFourCCAVC1);
    ASSERT_GE(index, 0);
    ChooseVideo(frameRate, index);
  }
  void WritePictures(int count) {
    for (int k = 0; k < count; ++k) {
      const auto picture = MediaObjects::Picture(kWidth, kHeight, k * 40.0, 40.0, false, static_cast<uint8_t>(10 * k));
      ASSERT_EQ(file->WriteVideo(picture.get()), S_OK) << k;
    }
  }
};

// The record first; then the frames in decode order (picture 2k before 2k-1), each tag at
// its decode time moved on by the one-frame decode delay with its composition time; the
// frame still held drained at closing; the end of the sequence last.
TEST_F(AvcAacWritingTest, SequenceHeaderFramesInDecodeOrderAndTheEndOfTheSequence) {
  ChooseAvc(25.0);
  ASSERT_EQ(Create(), S_OK);
  WritePictures(6);
  const FlvFileView view = CloseAndRead();
  ASSERT_TRUE(view.wellFormed);
  const std::vector<AvcTag> tags = AvcTags(view);
  ASSERT_EQ(tags.size(), 8u);

  EXPECT_EQ(tags[0].header, 0x17);  // key frame, codec id 7
  EXPECT_EQ(tags[0].packetType, 0);
  EXPECT_EQ(tags[0].composition, 0);
  EXPECT_EQ(tags[0].timestamp, 0u);
  flv::AvcConfiguration avc;
  ASSERT_TRUE(flv::ParseAvcConfiguration(tags[0].payload.data(), tags[0].payload.size(), avc));
  EXPECT_EQ(avc.width, kWidth);
  EXPECT_EQ(avc.height, kHeight);

  const int pictures[] = {0, 2, 1, 4, 3, 5};
  for (size_t i = 0; i < 6; ++i) {
    const AvcTag& tag = tags[i + 1];
    const int k = pictures[i];
    SCOPED_TRACE(k);
    EXPECT_EQ(tag.header, k == 0 ? 0x17 : 0x27);
    EXPECT_EQ(tag.packetType, 1);
    EXPECT_EQ(tag.timestamp, 40 * i);
    EXPECT_EQ(tag.composition, 40 * k + 40 - static_cast<int32_t>(40 * i));
    EXPECT_EQ(tag.payload, PictureBytes(kWidth, kHeight, static_cast<uint8_t>(10 * k)));
  }
  EXPECT_EQ(tags[7].header, 0x17);
  EXPECT_EQ(tags[7].packetType, 2);
  EXPECT_EQ(tags[7].timestamp, 200u);
  EXPECT_TRUE(tags[7].payload.empty());
  EXPECT_EQ(view.MetadataNumber("videocodecid"), 7);
  EXPECT_DOUBLE_EQ(view.MetadataNumber("duration"), 0.24);
}

TEST_F(AvcAacWritingTest, NoFramesNoAvcTags) {
  ChooseAvc(25.0);
  ASSERT_EQ(Create(), S_OK);
  const FlvFileView view = CloseAndRead();
  ASSERT_TRUE(view.wellFormed);
  EXPECT_TRUE(view.TagsOfType(kVideoTag).empty());
  EXPECT_EQ(view.MetadataNumber("videocodecid"), 7);
}

// The AudioSpecificConfig's tag first (header byte 0xAF: AAC, whatever the sound is), then
// each ADTS frame of the encoder in a tag of its own without its ADTS header, the short
// last one drained at closing.
TEST_F(AvcAacWritingTest, AacConfigurationThenOneRawFrameATag) {
  ChooseAudio(44100, 2, 16, 96000, kOfferedAac);
  ASSERT_EQ(file->put_videoTracksCount(0), S_OK);
  ASSERT_EQ(Create(), S_OK);
  std::vector<uint8_t> samples(3000 * 4);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7 + i / 256);
  for (size_t at = 0; at < samples.size(); at += 4000) {
    const std::vector<uint8_t> block(samples.begin() + static_cast<long>(at), samples.begin() + static_cast<long>(at + 4000));
    ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, block).get()), S_OK);
  }
  const FlvFileView view = CloseAndRead();
  ASSERT_TRUE(view.wellFormed);
  const std::vector<FlvTagView> tags = view.TagsOfType(kAudioTag);
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags[0].data, (std::vector<uint8_t>{0xAF, 0x00, 0x12, 0x10}));
  const size_t firstSamples[] = {0, 1024, 2048};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    std::vector<uint8_t> expected = {0xAF, 0x01};
    const auto start = samples.begin() + static_cast<long>(firstSamples[i] * 4);
    expected.insert(expected.end(), start, start + 16);
    EXPECT_EQ(tags[i + 1].data, expected);
  }
  EXPECT_EQ(view.TimestampsOfType(kAudioTag), (std::vector<uint32_t>{0, 0, 23, 46}));
  EXPECT_EQ(view.MetadataNumber("audiocodecid"), 10);
  EXPECT_EQ(view.MetadataNumber("audiodatarate"), 96);
}

// The sound moves on with the video by the decode delay, so the first decode time is 0 and
// both stay in step; MP3 and AAC alike.
TEST_F(AvcAacWritingTest, SoundMovesOnByTheVideosDecodeDelay) {
  for (const LONG audio : {kOfferedMp3, kOfferedAac}) {
    SCOPED_TRACE(audio);
    file = CreateFile3();
    ChooseAvc(25.0);
    ChooseAudio(44100, 2, 16, 96000, audio);
    ASSERT_EQ(Create(), S_OK);
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(WriteVideoAt(k * 40.0, 40.0), S_OK);
      ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, std::vector<uint8_t>(1764 * 4, 3)).get()), S_OK);
    }
    const FlvFileView view = CloseAndRead();
    ASSERT_TRUE(view.wellFormed);
    const std::vector<uint32_t> times = view.TimestampsOfType(kAudioTag);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.front(), 40u);
    EXPECT_EQ(view.TimestampsOfType(kVideoTag).front(), 0u);
    EXPECT_EQ(view.MetadataNumber("audiocodecid"), audio == kOfferedAac ? 10 : 2);
  }
}

// The H.264 encoder gives its frames back later than the sound of the same time comes in:
// the sound's tags wait for the video's, so that the file is in time order as players read
// it, and the end of the sequence stays last. Sound written with no video to wait for
// beyond what is kept back goes out anyway: nothing is lost.
TEST_F(AvcAacWritingTest, SoundTagsWaitForTheVideoOfTheirTime) {
  for (const LONG audio : {kOfferedMp3, kOfferedAac}) {
    SCOPED_TRACE(audio);
    file = CreateFile3();
    ChooseAvc(25.0);
    ChooseAudio(44100, 2, 16, 96000, audio);
    ASSERT_EQ(Create(), S_OK);
    for (int k = 0; k < 12; ++k) {
      ASSERT_EQ(WriteVideoAt(k * 40.0, 40.0), S_OK);
      ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, std::vector<uint8_t>(1764 * 4, 3)).get()), S_OK);
    }
    const FlvFileView view = CloseAndRead();
    ASSERT_TRUE(view.wellFormed);
    uint32_t previous = 0;
    size_t audioTags = 0;
    ASSERT_FALSE(view.tags.empty());
    // The end of the sequence keeps the last frame's time, as ffmpeg's does.
    for (size_t i = 0; i + 1 < view.tags.size(); ++i) {
      const FlvTagView& tag = view.tags[i];
      if (tag.type == 18) continue;
      EXPECT_GE(tag.timestamp, previous) << "a tag of type " << int{tag.type} << " after one at " << previous;
      previous = std::max(previous, tag.timestamp);
      audioTags += tag.type == kAudioTag;
    }
    EXPECT_GT(audioTags, 0u);
    EXPECT_EQ(view.tags.back().type, kVideoTag);
    EXPECT_EQ(view.tags.back().data.at(1), 2) << "the end of the sequence last";
  }
}

TEST_F(AvcAacWritingTest, SoundBeyondWhatIsKeptBackIsWrittenWhole) {
  ChooseAvc(25.0);
  ChooseAudio(44100, 2, 16, 96000, kOfferedMp3);
  ASSERT_EQ(Create(), S_OK);
  // Twice what is kept, before any picture.
  const size_t block = 1764 * 4;
  const size_t blocks = 2 * component::HeldAudioTags::kMaxBytes / block;
  for (size_t k = 0; k < blocks; ++k) {
    std::vector<uint8_t> pcm(block, static_cast<uint8_t>(k));
    ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, pcm).get()), S_OK);
  }
  WritePictures(3);
  const FlvFileView view = CloseAndRead();
  ASSERT_TRUE(view.wellFormed);
  const std::vector<FlvTagView> sound = view.TagsOfType(kAudioTag);
  std::vector<uint32_t> times;
  size_t bytes = 0;
  for (const FlvTagView& tag : sound) {
    times.push_back(tag.timestamp);
    bytes += tag.data.size() - 1;
  }
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  EXPECT_GE(bytes, blocks * block * 9 / 10) << "the sound's bytes, as the reference encoder keeps them";
  EXPECT_EQ(view.tags.at(1).type, kAudioTag) << "the oldest sound went out before the first picture came";
}

}  // namespace
}  // namespace telo::test

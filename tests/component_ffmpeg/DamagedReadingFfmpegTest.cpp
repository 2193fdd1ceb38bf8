// ffmpeg's H.263 + MP3 file damaged at an inter frame past its middle, read through
// CFLVFile3 over the FFmpeg media library: every picture but the lost one is delivered, and
// each is the undamaged file's picture except those between the damage and the next key
// frame, whose reference was damaged; the sound is the undamaged file's.
#include <gtest/gtest.h>

#include <map>

#include "DeliveredPicture.h"
#include "ReaderFixture.h"
#include "hostile/DamagedCopy.h"

namespace telo::test {
namespace {

using hostile::Damage;

struct Reading {
  std::map<double, std::vector<uint8_t>> pictures;  // by time
  std::vector<uint8_t> pcm;
};

uint32_t TimestampAt(const std::vector<uint8_t>& file, uint64_t tag) {
  return uint32_t{file[tag + 4]} << 16 | uint32_t{file[tag + 5]} << 8 | file[tag + 6] | uint32_t{file[tag + 7]} << 24;
}

// The time of the first key frame after tag `after`.
uint32_t NextKeyFrame(const std::vector<uint8_t>& file, size_t after) {
  const std::vector<uint64_t> tags = hostile::TagOffsetsOf(file);
  for (size_t i = after + 1; i < tags.size(); ++i)
    if (file[tags[i]] == 9 && file[tags[i] + 11] >> 4 == 1) return TimestampAt(file, tags[i]);
  return UINT32_MAX;
}

class DamagedFfmpegFile : public ReaderFixture, public ::testing::WithParamInterface<Damage> {
 protected:
  Reading ReadWhole(const std::vector<uint8_t>& bytes) {
    file = CreateFile3();
    Reading reading;
    EXPECT_EQ(OpenPath(Write(bytes)), S_OK);
    for (;;) {
      ComPtr<IUnknown> delivered;
      EXPECT_EQ(file->ReadVideo(delivered.put()), S_OK);
      if (!delivered) break;
      ComPtr<IMediaData> media;
      EXPECT_EQ(delivered->QueryInterface(IID_IMediaData, media.put_void()), S_OK);
      double time = -1;
      media->get_TimeStamp(&time);
      EXPECT_EQ(reading.pictures.count(time), 0u) << "two pictures at " << time;
      reading.pictures[time] = PictureBytes(delivered.get());
    }
    for (Sound sound = ReadSamples(4096); sound.present; sound = ReadSamples(4096))
      reading.pcm.insert(reading.pcm.end(), sound.pcm.begin(), sound.pcm.end());
    return reading;
  }
};

TEST_P(DamagedFfmpegFile, PicturesAndSoundAreTheUndamagedFilesButWhereTheDamageReaches) {
  const std::vector<uint8_t> original = ReadWholeFile(FixturePath("av_mp3.flv"));
  const size_t tag = hostile::InterFrameNearMiddle(original);
  const double lost = TimestampAt(original, hostile::TagOffsetsOf(original)[tag]);
  const double key = NextKeyFrame(original, tag);
  const hostile::DamagedCopy copy = hostile::Damaged(original, GetParam(), tag);

  const Reading whole = ReadWhole(original);
  const Reading damaged = ReadWhole(copy.bytes);
  ASSERT_EQ(whole.pictures.size(), 100u);
  EXPECT_EQ(damaged.pictures.size(), whole.pictures.size() - (copy.tagLost ? 1 : 0));
  int unchecked = 0;
  for (const auto& [time, picture] : damaged.pictures) {
    ASSERT_EQ(whole.pictures.count(time), 1u) << "a picture at " << time << " the undamaged file has not";
    if (copy.tagLost && time >= lost && time < key) {
      ++unchecked;  // decoded from a damaged reference
      continue;
    }
    EXPECT_EQ(picture, whole.pictures.at(time)) << "picture at " << time;
  }
  EXPECT_LT(unchecked, 25) << "the pictures of one group of 25 at most";
  if (copy.tagLost) {
    EXPECT_EQ(damaged.pictures.count(lost), 0u);
  }
  EXPECT_TRUE(damaged.pcm == whole.pcm) << "the sound differs";
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFfmpegFile,
                         ::testing::Values(Damage::ZeroedHeader, Damage::InsertedGarbage, Damage::LyingSize,
                                           Damage::CutInHalf),
                         [](const auto& kind) { return hostile::NameOf(kind.param); });

}  // namespace
}  // namespace telo::test

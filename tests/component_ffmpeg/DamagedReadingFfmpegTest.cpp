// ffmpeg's H.263 + MP3 and H.264 + AAC files damaged at an inter frame past their middle,
// read through CFLVFile3 over the FFmpeg media library: every picture but the lost one is
// delivered, and each is the undamaged file's picture except those decoded between the
// damage and the next key frame, whose references were damaged; the sound is the
// undamaged file's.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

#include "ReaderFixture.h"
#include "hostile/DamagedCopy.h"
#include "support/DeliveredPictures.h"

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

bool IsVideo(const std::vector<uint8_t>& file, uint64_t tag) { return file[tag] == 9; }
bool IsKeyFrame(const std::vector<uint8_t>& file, uint64_t tag) { return file[tag + 11] >> 4 == 1; }

// The presentation time of a video tag: its time plus, for H.264, its composition offset.
double PresentationTime(const std::vector<uint8_t>& file, uint64_t tag) {
  int32_t offset = 0;
  if ((file[tag + 11] & 0x0F) == 7) {
    offset = static_cast<int32_t>(uint32_t{file[tag + 13]} << 24 | uint32_t{file[tag + 14]} << 16 |
                                  uint32_t{file[tag + 15]} << 8) >> 8;
  }
  return static_cast<double>(static_cast<int64_t>(TimestampAt(file, tag)) + offset);
}

// The pictures decoded from tag `from` up to the next key frame: the ones a lost tag
// `from` may spoil.
std::set<double> SpoiltBy(const std::vector<uint8_t>& file, size_t from) {
  const std::vector<uint64_t> tags = hostile::TagOffsetsOf(file);
  std::set<double> times{PresentationTime(file, tags[from])};
  for (size_t i = from + 1; i < tags.size(); ++i) {
    if (!IsVideo(file, tags[i])) continue;
    if (IsKeyFrame(file, tags[i])) break;
    times.insert(PresentationTime(file, tags[i]));
  }
  return times;
}

struct DamagedKind {
  const char* fixture;
  size_t pictures;  // in the undamaged file
  Damage damage;
};

class DamagedFfmpegFile : public ReaderFixture, public ::testing::WithParamInterface<DamagedKind> {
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
  const std::vector<uint8_t> original = ReadWholeFile(FixturePath(GetParam().fixture));
  const size_t tag = hostile::InterFrameNearMiddle(original);
  const double lost = PresentationTime(original, hostile::TagOffsetsOf(original)[tag]);
  const std::set<double> spoilt = SpoiltBy(original, tag);
  const hostile::DamagedCopy copy = hostile::Damaged(original, GetParam().damage, tag);

  const Reading whole = ReadWhole(original);
  const Reading damaged = ReadWhole(copy.bytes);
  ASSERT_EQ(whole.pictures.size(), GetParam().pictures);
  EXPECT_EQ(damaged.pictures.size(), whole.pictures.size() - (copy.tagLost ? 1 : 0));
  size_t compared = 0;
  for (const auto& [time, picture] : damaged.pictures) {
    ASSERT_EQ(whole.pictures.count(time), 1u) << "a picture at " << time << " the undamaged file has not";
    if (copy.tagLost && spoilt.count(time)) continue;  // decoded from a damaged reference
    EXPECT_EQ(picture, whole.pictures.at(time)) << "picture at " << time;
    ++compared;
  }
  EXPECT_GE(compared + spoilt.size(), whole.pictures.size()) << "pictures outside the spoilt group went unchecked";
  EXPECT_LT(spoilt.size(), 26u) << "one group of pictures at most";
  if (copy.tagLost) {
    EXPECT_EQ(damaged.pictures.count(lost), 0u);
  }
  EXPECT_TRUE(damaged.pcm == whole.pcm) << "the sound differs";
}

std::vector<DamagedKind> Kinds() {
  std::vector<DamagedKind> kinds;
  for (const auto& [fixture, pictures] : {std::pair<const char*, size_t>{"av_mp3.flv", 100}, {"avc_high_aac.flv", 75}})
    for (Damage damage : {Damage::ZeroedHeader, Damage::InsertedGarbage, Damage::LyingSize, Damage::CutInHalf})
      kinds.push_back({fixture, pictures, damage});
  return kinds;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFfmpegFile, ::testing::ValuesIn(Kinds()), [](const auto& kind) {
  std::string name = std::string(kind.param.fixture) + "_" + hostile::NameOf(kind.param.damage);
  for (char& c : name)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
}  // namespace telo::test

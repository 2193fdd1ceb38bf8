// The opening scan over small files made in the test: what it indexes, what it measures,
// what it takes from the tags, and its progress.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "component/FileIndexer.h"
#include "component/FourCC.h"
#include "component/StreamTiming.h"
#include "hostile/DamagedCopy.h"
#include "platform/HResult.h"
#include "server/ErrorTable.h"
#include "support/FlvBuilder.h"
#include "support/TempFile.h"

namespace telo::component {

void PrintTo(const DamagedStretch& d, std::ostream* out) { *out << d.bytes << " bytes at " << d.offset; }

namespace {

using test::FlvBuilder;
using test::Pattern;
using test::ReadWholeFile;
using test::TagHeader;

class FileIndexerTest : public ::testing::Test {
 protected:
  FileIndex Index(const FlvBuilder& flv, FileIndexer::Progress progress = nullptr) {
    return Index(flv.Bytes(), std::move(progress));
  }
  FileIndex Index(const std::vector<uint8_t>& bytes, FileIndexer::Progress progress = nullptr) {
    m_file = std::make_unique<test::TempFile>("indexer.flv");
    m_file->Write(bytes);
    m_stream = std::make_unique<CFlashInputStream>();
    EXPECT_TRUE(m_stream->OpenRead(m_file->WidePath().c_str()));
    FileIndexer indexer(*m_stream, streams, std::move(progress));
    FileIndex index = indexer.Index();
    work = indexer.Done();
    return index;
  }

  StreamSetup streams;
  TagWalker::Work work;  // of the last Index

 private:
  std::unique_ptr<test::TempFile> m_file;
  std::unique_ptr<CFlashInputStream> m_stream;
};

TEST_F(FileIndexerTest, VideoIsIndexedFromTheFirstKeyFrameAndEveryTagCounts) {
  FlvBuilder flv;
  flv.Video(500, Pattern(10, 1), 2)  // an inter frame before any key frame
      .Video(540, Pattern(20, 2), 1)
      .Video(580, Pattern(30, 3), 2)
      .Video(620, Pattern(40, 4), 3);
  const FileIndex index = Index(flv);
  ASSERT_EQ(index.video.Count(), 3u);
  EXPECT_EQ(index.videoBytes, 100);
  EXPECT_EQ(index.firstVideoTimestamp, 500);
  const double times[] = {0, 40, 80};
  const int32_t types[] = {1, 2, 3};
  for (int64_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const VideoIndexEntry& e = index.video.At(i);
    EXPECT_EQ(e.FileOffset, flv.TagOffsets()[static_cast<size_t>(i) + 1]);
    EXPECT_EQ(e.PayloadSize, static_cast<uint32_t>(20 + 10 * i));
    EXPECT_EQ(e.FrameType, types[i]);
    EXPECT_DOUBLE_EQ(e.Timestamp, times[i]);
    EXPECT_DOUBLE_EQ(e.Gap, 40.0);
  }
  EXPECT_EQ(streams.video.fourCC, kFourCCS263);
}

// `count` MPEG-1 frames at 48 kHz, 24 ms each.
std::vector<uint8_t> Mp3Frames(size_t count) {
  std::vector<uint8_t> frames;
  const std::vector<uint8_t> one = test::Mp3Frame48k();
  for (size_t i = 0; i < count; ++i) frames.insert(frames.end(), one.begin(), one.end());
  return frames;
}

// Each entry's MP3 time up to its end (ms) and the MP3 sound it carries.
void ExpectMp3Timing(const AudioIndex& audio, const std::vector<double>& ends, const std::vector<double>& lengths) {
  ASSERT_EQ(audio.Count(), ends.size());
  timing::Mp3Gaps gaps;
  for (size_t i = 0; i < ends.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(audio.At(static_cast<int64_t>(i)).Mp3Time, ends[i]);
    EXPECT_DOUBLE_EQ(gaps.Next(audio.At(static_cast<int64_t>(i))), lengths[i]);
  }
}

TEST_F(FileIndexerTest, Mp3SoundIsMeasuredTagByTag) {
  FlvBuilder flv;
  flv.Audio(100, Mp3Frames(1)).Audio(124, Mp3Frames(2)).Audio(172, Mp3Frames(1));
  const FileIndex index = Index(flv);
  ASSERT_EQ(index.audio.Count(), 3u);
  EXPECT_EQ(index.firstAudioTimestamp, 100);
  ExpectMp3Timing(index.audio, {24, 72, 96}, {24, 48, 24});
  EXPECT_DOUBLE_EQ(index.audio.At(1).Timestamp, 24.0);  // on the stream's own time line
  EXPECT_EQ(index.audioBytes, static_cast<int64_t>(4 * Mp3Frames(1).size()));
}

// A tag of other sound between MP3 tags adds no MP3 time and carries the MP3 length of the
// tag before it, which the MP3 timing then gives it too.
TEST_F(FileIndexerTest, OtherSoundBetweenMp3TagsCarriesTheLastMp3Length) {
  test::AudioHeader pcm;
  pcm.soundFormat = 3;
  FlvBuilder flv;
  flv.Audio(0, Mp3Frames(1)).Audio(24, Pattern(40, 0), pcm).Audio(24, Mp3Frames(2));
  ExpectMp3Timing(Index(flv).audio, {24, 24, 72}, {24, 24, 48});
}

TEST_F(FileIndexerTest, TagsAndScriptsDescribeTheStreams) {
  test::AudioHeader mono8k;
  mono8k.soundFormat = 3;  // little-endian PCM
  mono8k.soundRate = 1;
  mono8k.soundSize = 0;
  mono8k.soundType = 0;
  FlvBuilder flv;
  flv.Script({{"width", 640.0}, {"height", 360.0}, {"audiodatarate", 96.0}, {"framerate", 30.0}})
      .Audio(0, Pattern(4, 0))
      .Audio(10, Pattern(4, 0), mono8k)
      .Video(0, Pattern(4, 0), 1, 4)
      .Script({{"duration", 12.5}, {"width", "not a number"}}, "another name");
  const FileIndex index = Index(flv);
  EXPECT_EQ(streams.video.width, 640);
  EXPECT_EQ(streams.video.height, 360);
  EXPECT_EQ(streams.audio.bitRate, 96000);
  EXPECT_EQ(streams.audio.formatTag, 1);  // the last audio tag's header speaks
  EXPECT_EQ(streams.audio.sampleRate, 11025);
  EXPECT_EQ(streams.audio.channels, 1);
  EXPECT_EQ(streams.audio.bitsPerSample, 8);
  EXPECT_EQ(streams.video.fourCC, kFourCCVP6F);
  EXPECT_DOUBLE_EQ(index.metadata.duration, 12.5);  // every script tag counts
  EXPECT_DOUBLE_EQ(index.metadata.width, 640.0);    // a value that is no number is absent
  EXPECT_DOUBLE_EQ(index.metadata.frameRate, 30.0);
}

TEST_F(FileIndexerTest, ProgressRisesToAHundredAndCancelStopsTheScan) {
  FlvBuilder flv;
  for (uint32_t i = 0; i < 200; ++i) flv.Video(i * 40, Pattern(100, 0), i % 25 == 0 ? 1 : 2);
  std::vector<int32_t> seen;
  const FileIndex index = Index(flv, [&](int32_t percent) {
    seen.push_back(percent);
    return false;
  });
  EXPECT_EQ(index.video.Count(), 200u);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_GT(seen[i], 0);
    if (i > 0) {
      EXPECT_GT(seen[i], seen[i - 1]);
    }
  }

  int calls = 0;
  try {
    Index(flv, [&](int32_t) { return ++calls == 3; });
    ADD_FAILURE() << "the scan went on after a cancel";
  } catch (const HResultError& e) {
    EXPECT_EQ(e.Code(), static_cast<HRESULT>(server::ErrorRowOf(60).hr));
  }
  EXPECT_EQ(calls, 3);
}

TEST_F(FileIndexerTest, AFileCutOffEndsTheScanAtTheCut) {
  FlvBuilder flv;
  flv.Video(0, Pattern(50, 0), 1).Video(40, Pattern(50, 0), 2).Video(80, Pattern(50, 0), 2);
  const size_t third = flv.TagOffsets()[2];
  std::vector<uint8_t> bytes = flv.Bytes();
  bytes.resize(third + 30);  // inside the third payload: it keeps the 18 bytes it has
  const FileIndex cutInPayload = Index(bytes);
  ASSERT_EQ(cutInPayload.video.Count(), 3u);
  EXPECT_EQ(cutInPayload.video.At(2).PayloadSize, 18u);
  bytes.resize(third + 6);  // inside the third tag's header
  EXPECT_EQ(Index(bytes).video.Count(), 2u);
}

// What an index entry says about its tag, comparable as a whole.
struct Entry {
  uint64_t offset;
  uint32_t payloadSize;
  uint32_t payloadOffset;
  int32_t frameType;
  double timestamp;
  int32_t compositionOffset;
  bool operator==(const Entry& o) const {
    return offset == o.offset && payloadSize == o.payloadSize && payloadOffset == o.payloadOffset &&
           frameType == o.frameType && timestamp == o.timestamp && compositionOffset == o.compositionOffset;
  }
};

void PrintTo(const Entry& e, std::ostream* out) { *out << "tag at " << e.offset << " time " << e.timestamp; }

// Sound entries have no frame type and no composition time.
Entry EntryOf(const VideoIndexEntry& e) {
  return {e.FileOffset, e.PayloadSize, e.PayloadOffset, e.FrameType, e.Timestamp, e.CompositionOffset};
}
Entry EntryOf(const AudioIndexEntry& e) { return {e.FileOffset, e.PayloadSize, e.PayloadOffset, 0, e.Timestamp, 0}; }

template <typename Index>
std::vector<Entry> Entries(const Index& index) {
  std::vector<Entry> entries;
  for (size_t i = 0; i < index.Count(); ++i) entries.push_back(EntryOf(index.At(static_cast<int64_t>(i))));
  return entries;
}

// The entries of the undamaged file that the damaged copy keeps, where the copy has them.
template <typename Index>
std::vector<Entry> Surviving(const Index& index, const hostile::DamagedCopy& copy, uint64_t lostTag) {
  std::vector<Entry> kept;
  for (Entry e : Entries(index)) {
    if (copy.tagLost && e.offset == lostTag) continue;
    e.offset = copy.Moved(e.offset);
    kept.push_back(e);
  }
  return kept;
}

// ffmpeg's H.263 + MP3 and H.264 + AAC files, damaged at an inter frame past their middle:
// the copy's index is the undamaged file's without that frame, and names the stretch.
TEST_F(FileIndexerTest, DamageCostsOnlyTheDamagedTag) {
  using hostile::Damage;
  for (const char* name : {"av_mp3", "avc_high_aac"}) {
    const std::vector<uint8_t> original = ReadWholeFile(test::FixturePath(std::string(name) + ".flv"));
    const FileIndex whole = Index(original);
    ASSERT_TRUE(whole.damaged.empty()) << name;
    const size_t tag = hostile::InterFrameNearMiddle(original);
    const uint64_t lostTag = hostile::TagOffsetsOf(original)[tag];
    for (Damage damage : {Damage::ZeroedHeader, Damage::InsertedGarbage, Damage::LyingSize, Damage::CutInHalf}) {
      SCOPED_TRACE(std::string(name) + " " + hostile::NameOf(damage));
      const hostile::DamagedCopy copy = hostile::Damaged(original, damage, tag);
      const FileIndex damaged = Index(copy.bytes);
      EXPECT_EQ(damaged.video.Count(), whole.video.Count() - (copy.tagLost ? 1 : 0));
      EXPECT_EQ(Entries(damaged.video), Surviving(whole.video, copy, lostTag));
      EXPECT_EQ(Entries(damaged.audio), Surviving(whole.audio, copy, lostTag));
      ASSERT_EQ(damaged.videoConfigurations.size(), whole.videoConfigurations.size());
      for (size_t i = 0; i < whole.videoConfigurations.size(); ++i)
        EXPECT_EQ(damaged.videoConfigurations[i].fileOffset, copy.Moved(whole.videoConfigurations[i].fileOffset));
      EXPECT_EQ(damaged.damaged, (std::vector<DamagedStretch>{{copy.offset, copy.length}}));
    }
  }
}

struct DamageCase {
  const char* name;
  std::function<std::vector<uint8_t>(const FlvBuilder&)> damage;
  size_t frames;                         // indexed
  std::vector<DamagedStretch> stretches;  // relative to the undamaged file's tag offsets, see below
};

// Five frames, bodies of 60 bytes (75 with header and previous-tag size), 40 ms apart; 0, 2 and 4
// are key frames.
FlvBuilder FiveFrames() {
  FlvBuilder flv;
  for (uint32_t i = 0; i < 5; ++i) flv.Video(i * 40, Pattern(59, static_cast<uint8_t>(i)), i % 2 == 0 ? 1 : 2);
  return flv;
}

std::vector<uint8_t> Replaced(const FlvBuilder& flv, size_t tag, const std::vector<uint8_t>& header) {
  std::vector<uint8_t> bytes = flv.Bytes();
  std::copy(header.begin(), header.end(), bytes.begin() + static_cast<std::ptrdiff_t>(flv.TagOffsets()[tag]));
  return bytes;
}

std::vector<uint8_t> Inserted(const FlvBuilder& flv, size_t tag, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out = flv.Bytes();
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(flv.TagOffsets()[tag]), bytes.begin(), bytes.end());
  return out;
}

std::vector<uint8_t> WithStreamId(std::vector<uint8_t> bytes, uint64_t tagAt, uint32_t timestamp) {
  bytes[tagAt + 10] = 1;
  bytes[tagAt + 4] = static_cast<uint8_t>(timestamp >> 16);
  bytes[tagAt + 5] = static_cast<uint8_t>(timestamp >> 8);
  bytes[tagAt + 6] = static_cast<uint8_t>(timestamp);
  return bytes;
}

// Each kind of damage the scan passes over, and where it gives up as it always did.
// Tag 2 starts at 163 and is 75 bytes long; the file ends at 388.
TEST_F(FileIndexerTest, EachKindOfDamageIsPassedOver) {
  const std::vector<uint8_t> zeros(100, 0);
  const DamageCase cases[] = {
      {"unknown type", [](const FlvBuilder& f) { return Replaced(f, 2, TagHeader(15, 60, 80)); }, 4, {{163, 75}}},
      {"filtered", [](const FlvBuilder& f) { return Replaced(f, 2, TagHeader(0x29, 60, 80)); }, 4, {{163, 75}}},
      {"empty body", [](const FlvBuilder& f) { return Replaced(f, 2, TagHeader(9, 0, 80)); }, 4, {{163, 75}}},
      {"size past the back-pointer",
       [](const FlvBuilder& f) { return Replaced(f, 2, TagHeader(9, 70, 80)); }, 4, {{163, 75}}},
      {"size past the end", [](const FlvBuilder& f) { return Replaced(f, 2, TagHeader(9, 0xFFFFF0, 80)); }, 4,
       {{163, 75}}},
      {"zeros between tags", [&](const FlvBuilder& f) { return Inserted(f, 2, zeros); }, 5, {{163, 100}}},
      // A tag whose stream id is not 0 counts after damage only at the stream's time.
      {"stream id at the stream's time",
       [&](const FlvBuilder& f) { return WithStreamId(Inserted(f, 2, zeros), 263, 80); }, 5, {{163, 100}}},
      {"stream id ten minutes on",
       [&](const FlvBuilder& f) { return WithStreamId(Inserted(f, 2, zeros), 263, 600000); }, 4, {{163, 175}}},
      {"first tag", [](const FlvBuilder& f) { return Replaced(f, 0, std::vector<uint8_t>(11, 0)); }, 3, {{13, 75}}},
      {"file header", [](const FlvBuilder& f) {
         std::vector<uint8_t> b = f.Bytes();
         std::fill_n(b.begin(), 9, 0);
         return b;
       }, 5, {}},
      // Nothing confirmed after the damage: what came before, as a file cut off there.
      {"garbage to the end", [&](const FlvBuilder& f) {
         std::vector<uint8_t> b = f.Bytes();
         b.resize(f.TagOffsets()[3]);
         b.insert(b.end(), zeros.begin(), zeros.end());
         return b;
       }, 3, {{238, 100}}},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FileIndex index = Index(c.damage(FiveFrames()));
    EXPECT_EQ(index.video.Count(), c.frames);
    EXPECT_EQ(index.damaged, c.stretches);
  }
}

// Writers that get every previous-tag size wrong still have their tags read: a tag starts
// where each one ends.
TEST_F(FileIndexerTest, WrongPreviousTagSizesAloneAreNoDamage) {
  const FlvBuilder flv = FiveFrames();
  std::vector<uint8_t> bytes = flv.Bytes();
  for (uint64_t at : flv.TagOffsets()) std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 71), 4, 0);
  const FileIndex index = Index(bytes);
  EXPECT_EQ(index.video.Count(), 5u);
  EXPECT_TRUE(index.damaged.empty());
}

// Files made to make a resynchronising scan work hard, each with the audio tags it holds
// (-1: no telling).
struct HardFile {
  std::vector<uint8_t> bytes;
  int64_t audioTags;
};

HardFile RandomBytes(std::mt19937& random, size_t size) {
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return {bytes, 0};
}

// A plausible video header every 11 bytes, each with a random length that fits the file.
HardFile PlausibleHeaders(std::mt19937& random, size_t size) {
  std::vector<uint8_t> bytes = RandomBytes(random, size).bytes;
  for (size_t at = 13; at + 11 <= size; at += 11) {
    const std::vector<uint8_t> header = TagHeader(9, static_cast<uint32_t>(random() % (size - at - 15) + 1), 0);
    std::copy(header.begin(), header.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return {bytes, -1};
}

// A one-byte audio tag, then a video header whose length reaches halfway to the end of the
// file and is denied there; over and over, and a last audio tag.
HardFile LyingLengths(std::mt19937&, size_t size) {
  constexpr size_t kPair = 16 + 11;
  const size_t pairs = (size - 13) / kPair;
  const auto goodAt = [](size_t i) { return 13 + kPair * i; };
  std::vector<uint8_t> bytes = FlvBuilder().Bytes();
  for (size_t i = 0; i < pairs; ++i) {
    const std::vector<uint8_t> good = {8, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x2F, 0, 0, 0, 12};
    bytes.insert(bytes.end(), good.begin(), good.end());
    if (i + 1 == pairs) break;
    // Ends one byte into a later audio tag, where no header and no previous-tag size fit.
    const size_t later = std::min(pairs - 1, i + 2 + (pairs - i) / 2);
    const size_t length = later >= i + 2 ? goodAt(later) - (goodAt(i) + 16) - 14 : 1;
    const std::vector<uint8_t> lying = TagHeader(9, static_cast<uint32_t>(length), 0);
    bytes.insert(bytes.end(), lying.begin(), lying.end());
  }
  return {bytes, static_cast<int64_t>(pairs)};
}

// The work damage costs beyond reading the file once stays within a few times the file's
// size however the bytes are made. Counted: blocks searched, previous-tag sizes read far
// away (a 64 KiB window each) and bodies that proved damaged; by the allowances at most 16
// times the size and 40 MiB. A scan that searched or read again for each damaged tag does
// thousands of times the size on these files.
TEST_F(FileIndexerTest, DamageCostsWorkInProportionToTheFile) {
  std::mt19937 random(7);
  struct Maker {
    const char* name;
    HardFile (*make)(std::mt19937&, size_t);
  };
  for (const Maker& m : {Maker{"random bytes", RandomBytes}, Maker{"plausible headers", PlausibleHeaders},
                         Maker{"lying lengths", LyingLengths}}) {
    for (size_t size : {size_t{1} << 16, size_t{1} << 20, size_t{1} << 22}) {
      SCOPED_TRACE(std::string(m.name) + ", " + std::to_string(size) + " bytes");
      const HardFile file = m.make(random, size);
      const FileIndex index = Index(file.bytes);
      if (file.audioTags >= 0) {
        EXPECT_EQ(index.audio.Count(), file.audioTags);
        EXPECT_TRUE(index.video.Empty());
      }
      const uint64_t done = work.search.bytesRead + work.search.farReads * 65536 + work.damagedBodyBytes;
      EXPECT_LE(done, 16 * uint64_t{size} + (uint64_t{40} << 20));
    }
  }
}

}  // namespace
}  // namespace telo::component

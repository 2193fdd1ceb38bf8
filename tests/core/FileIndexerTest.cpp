// The opening scan over small files made in the test: what it indexes, what it measures,
// what it takes from the tags, and its progress.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "component/FileIndexer.h"
#include "component/FourCC.h"
#include "platform/HResult.h"
#include "server/ErrorTable.h"
#include "support/FlvBuilder.h"
#include "support/TempFile.h"

namespace telo::component {
namespace {

using test::FlvBuilder;
using test::Pattern;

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
    return FileIndexer(*m_stream, streams, std::move(progress)).Index();
  }

  StreamSetup streams;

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
    const TagIndexEntry& e = index.video.At(i);
    EXPECT_EQ(e.FileOffset, flv.TagOffsets()[static_cast<size_t>(i) + 1]);
    EXPECT_EQ(e.PayloadSize, static_cast<uint32_t>(20 + 10 * i));
    EXPECT_EQ(e.FrameType, types[i]);
    EXPECT_DOUBLE_EQ(e.Timestamp, times[i]);
    EXPECT_DOUBLE_EQ(e.Gap, 40.0);
  }
  EXPECT_EQ(streams.video.fourCC, kFourCCS263);
}

TEST_F(FileIndexerTest, Mp3SoundIsMeasuredTagByTag) {
  std::vector<uint8_t> twoFrames = test::Mp3Frame48k();
  const std::vector<uint8_t> one = test::Mp3Frame48k();
  twoFrames.insert(twoFrames.end(), one.begin(), one.end());
  FlvBuilder flv;
  flv.Audio(100, one).Audio(124, twoFrames).Audio(172, one);
  const FileIndex index = Index(flv);
  ASSERT_EQ(index.audio.Count(), 3u);
  EXPECT_EQ(index.firstAudioTimestamp, 100);
  const double ends[] = {24, 72, 96};
  const double lengths[] = {24, 48, 24};
  for (int64_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(index.audio.At(i).Mp3Time, ends[i]);
    EXPECT_DOUBLE_EQ(index.audio.At(i).Mp3Gap, lengths[i]);
  }
  EXPECT_DOUBLE_EQ(index.audio.At(1).Timestamp, 24.0);  // on the stream's own time line
  EXPECT_EQ(index.audioBytes, static_cast<int64_t>(4 * one.size()));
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

}  // namespace
}  // namespace telo::component

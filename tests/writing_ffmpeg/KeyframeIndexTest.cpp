// Files written with the keyframes index through FFmpeg's encoders: flvmeta checks them and
// reads the index, every entry lands on its tag, and apart from the record each file is the
// one written without the index, also as the component reads it back. A disk that fills
// while the file is rewritten leaves the file as it was without the index.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "MediaObjects.h"
#include "ReaderFixture.h"
#include "WritingFixture.h"
#include "component/FourCC.h"
#include "medialib_ffmpeg/ToolRun.h"
#include "support/DeliveredPictures.h"

namespace telo::test {
namespace {

constexpr int kFrames = 125;  // five seconds, so that the encoders' interval of 50 gives three key frames
constexpr double kFrameMs = 40.0;
constexpr LONG kSampleRate = 44100;
constexpr int kChunkSamples = 4410;
constexpr uint8_t kVideoTag = 9;
constexpr uint8_t kScriptTag = 18;

struct Coding {
  const char* name;
  DWORD fourCC;
  LONG audio;           // the offered audio format's place
  bool sequenceHeader;  // H.264: the index's first entry is the sequence header's tag
};

// flvmeta --dump --json of a file.
nlohmann::json RecordOf(const std::string& path) {
  const ToolResult dump = RunTool("flvmeta --dump --json " + Quoted(path));
  EXPECT_EQ(dump.exitCode, 0);
  return nlohmann::json::parse(dump.Text(), nullptr, false);
}

// An index's positions from its first entry's, and its times.
std::pair<std::vector<double>, std::vector<double>> Layout(const nlohmann::json& record) {
  std::vector<double> positions = record.at("keyframes").at("filepositions").get<std::vector<double>>();
  const double first = positions.empty() ? 0.0 : positions.front();
  for (double& position : positions) position -= first;
  return {positions, record.at("keyframes").at("times").get<std::vector<double>>()};
}

void PrintTo(const Coding& c, std::ostream* out) { *out << c.name; }

bool IsKeyFrameTag(const FlvTagView& tag) { return tag.type == kVideoTag && !tag.data.empty() && tag.data[0] >> 4 == 1; }
bool IsAvcPacket(const FlvTagView& tag, uint8_t packetType) {
  return tag.data.size() > 1 && (tag.data[0] & 0x0F) == 7 && tag.data[1] == packetType;
}

// The tags the index must list, in file order: every key frame with a picture, behind the
// sequence header's tag for H.264 (its end of sequence carries the key flag too).
std::vector<FlvTagView> ExpectedEntries(const FlvFileView& view, bool sequenceHeader) {
  std::vector<FlvTagView> entries;
  for (const FlvTagView& tag : view.tags) {
    if (!IsKeyFrameTag(tag)) continue;
    if (!sequenceHeader || IsAvcPacket(tag, 1) || (entries.empty() && IsAvcPacket(tag, 0))) entries.push_back(tag);
  }
  return entries;
}

// The bytes behind the record, which the index moves on but does not change.
std::vector<uint8_t> AfterRecord(const FlvFileView& view) {
  const FlvTagView& record = view.tags.at(0);
  const size_t end = record.offset + 15 + record.dataSize;
  return std::vector<uint8_t>(view.bytes.begin() + static_cast<std::ptrdiff_t>(end), view.bytes.end());
}

// What the component delivers from a file: the stream durations, every picture, all the sound.
struct ReadBack {
  double videoDuration = -1, audioDuration = -1;
  std::vector<std::vector<uint8_t>> pictures;
  std::vector<double> pictureTimes;
  std::vector<uint8_t> pcm;
};

// Files beside `path` whose names begin with its own: what a rewrite could leave behind.
std::vector<std::string> Leftovers(const TempFile& path) {
  const std::filesystem::path file(path.Path());
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name != file.filename().string() && name.rfind(file.filename().string(), 0) == 0) found.push_back(name);
  }
  return found;
}

class KeyframeIndex : public WritingFixture, public ::testing::WithParamInterface<Coding> {
 protected:
  // The same pictures and sound, with or without the index, into `out`.
  void WriteClip(bool indexed, const TempFile& out) {
    const Coding& c = GetParam();
    ComPtr<ITeloFLVFileOptions> options;
    ASSERT_EQ(file.QueryTo(options), S_OK);
    ASSERT_EQ(options->put_KeyframeIndex(indexed ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    const LONG format = OfferedVideoIndex(c.fourCC);
    ASSERT_GE(format, 0);
    ChooseVideo(1000.0 / kFrameMs, format, 400000);
    ChooseAudio(kSampleRate, 2, 16, 128000, c.audio);
    const UniqueBstr name = UniqueBstr::Copy(out.WidePath().c_str());
    ASSERT_EQ(file->CreateFileA(name.get()), S_OK);
    int samples = 0;
    for (int k = 0; k < kFrames; ++k) {
      const ComPtr<IUnknown> picture =
          MediaObjects::Picture(kWidth, kHeight, k * kFrameMs, kFrameMs, false, static_cast<uint8_t>(5 * k));
      ASSERT_EQ(file->WriteVideo(picture.get()), S_OK);
      for (; samples * 1000.0 / kSampleRate < (k + 1) * kFrameMs; samples += kChunkSamples) {
        const std::vector<uint8_t> tone = MediaObjects::Tone(kSampleRate, samples, kChunkSamples);
        ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(kSampleRate, 2, 16, tone).get()), S_OK);
      }
    }
    closed = file->CloseFile();
  }

  void WriteBoth() {
    WriteClip(false, plain);
    ASSERT_EQ(closed, S_OK);
    WriteClip(true, output);
    ASSERT_EQ(closed, S_OK);
  }

  static ReadBack ReadThrough(const TempFile& path) {
    ReadBack got;
    const ComPtr<IFLVFile3> reader = ComponentHost::CreateFile3();
    const UniqueBstr name = UniqueBstr::Copy(path.WidePath().c_str());
    EXPECT_EQ(reader->OpenFile(name.get()), S_OK);
    EXPECT_EQ(reader->get_videoDuration(&got.videoDuration), S_OK);
    EXPECT_EQ(reader->get_audioDuration(&got.audioDuration), S_OK);
    for (;;) {
      ComPtr<IUnknown> picture;
      EXPECT_EQ(reader->ReadVideo(picture.put()), S_OK);
      if (!picture || got.pictures.size() > kFrames) break;
      got.pictures.push_back(PictureBytes(picture.get()));
      double time = -1;
      ComPtr<IMediaData> data;
      if (picture.QueryTo(data) == S_OK) data->get_TimeStamp(&time);
      got.pictureTimes.push_back(time);
    }
    for (;;) {
      ComPtr<IUnknown> delivered;
      EXPECT_EQ(reader->ReadAudioSamples(4096, delivered.put()), S_OK);
      const Sound sound = SoundOf(delivered.get());
      if (!sound.present) break;
      got.pcm.insert(got.pcm.end(), sound.pcm.begin(), sound.pcm.end());
    }
    EXPECT_EQ(reader->CloseFile(), S_OK);
    return got;
  }

  TempFile plain{"plain.flv"};
  HRESULT closed = E_UNEXPECTED;
};

// No error. flvmeta's own index keeps one entry a time and takes H.264's end of sequence
// for a key frame, so for H.264 it warns of yamdi's layout (two entries at 0, no last entry);
// for H.263 it has nothing to say of the index.
TEST_P(KeyframeIndex, FlvmetaChecksTheFileClean) {
  WriteBoth();
  const ToolResult check = RunTool("flvmeta --check " + Quoted(output.Path()) + " 2>&1");
  EXPECT_EQ(check.exitCode, 0) << check.Text();
  EXPECT_NE(("\n" + check.Text()).find("\n0 error(s)"), std::string::npos) << check.Text();
  if (!GetParam().sequenceHeader) {
    EXPECT_EQ(check.Text().find("keyframe"), std::string::npos) << check.Text();
  }
  EXPECT_EQ(Leftovers(output), std::vector<std::string>());
}

// As flvmeta reads the record: one entry a key frame, each at its tag in the file and at its
// time, the sequence header's first for H.264 as yamdi writes it; the file's size; the last
// key frame's time; the nine numbers as without the index.
TEST_P(KeyframeIndex, TheIndexPointsAtEveryKeyFrameTag) {
  WriteBoth();
  const FlvFileView view = Read();
  ASSERT_TRUE(view.wellFormed);
  const std::vector<FlvTagView> expected = ExpectedEntries(view, GetParam().sequenceHeader);
  ASSERT_GE(expected.size(), GetParam().sequenceHeader ? 4u : 3u);
  const nlohmann::json record = RecordOf(output.Path());
  const nlohmann::json& positions = record.at("keyframes").at("filepositions");
  const nlohmann::json& times = record.at("keyframes").at("times");
  ASSERT_EQ(positions.size(), expected.size()) << record;
  ASSERT_EQ(times.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(positions[i].get<double>(), static_cast<double>(expected[i].offset));
    EXPECT_DOUBLE_EQ(times[i].get<double>(), expected[i].timestamp / 1000.0);
  }
  EXPECT_EQ(record.at("hasKeyframes"), true);
  EXPECT_EQ(record.at("filesize").get<double>(), static_cast<double>(view.bytes.size()));
  EXPECT_DOUBLE_EQ(record.at("lastkeyframetimestamp").get<double>(), expected.back().timestamp / 1000.0);
  const nlohmann::json without = RecordOf(plain.Path());
  for (const auto& [key, value] : without.items()) EXPECT_EQ(record.at(key), value) << key;
}

// yamdi indexes the file written without the index alike: the same tags at the same times,
// the sequence header's first for H.264. Its entry for H.264's end of sequence, which has
// no picture to start from, is left out.
TEST_P(KeyframeIndex, TheIndexIsTheOneYamdiWrites) {
  WriteBoth();
  const TempFile injected("yamdi.flv");
  ASSERT_EQ(RunTool("yamdi -i " + Quoted(plain.Path()) + " -o " + Quoted(injected.Path())).exitCode, 0);
  const nlohmann::json theirs = RecordOf(injected.Path());
  auto [positions, times] = Layout(theirs);
  if (GetParam().sequenceHeader) {
    // The end of sequence: the file's last tag, of 5 bytes.
    EXPECT_EQ(theirs.at("keyframes").at("filepositions").back().get<double>(),
              static_cast<double>(injected.Read().size() - 20));
    positions.pop_back();
    times.pop_back();
  }
  const auto ours = Layout(RecordOf(output.Path()));
  EXPECT_EQ(ours.first, positions);
  EXPECT_EQ(ours.second, times);
}

// Only the record differs from the file written without the index; the component reads
// both alike.
TEST_P(KeyframeIndex, TheFileIsTheOneWithoutTheIndexBehindItsRecord) {
  WriteBoth();
  const FlvFileView indexed = Read(), unindexed = FlvFileView::Parse(plain.Read());
  ASSERT_TRUE(indexed.wellFormed);
  ASSERT_TRUE(unindexed.wellFormed);
  ASSERT_EQ(indexed.tags.at(0).type, kScriptTag);
  EXPECT_GT(indexed.tags[0].dataSize, unindexed.tags.at(0).dataSize);
  EXPECT_TRUE(std::equal(indexed.bytes.begin(), indexed.bytes.begin() + 13, unindexed.bytes.begin()));
  EXPECT_TRUE(AfterRecord(indexed) == AfterRecord(unindexed));

  const ReadBack a = ReadThrough(output), b = ReadThrough(plain);
  EXPECT_EQ(a.pictures.size(), static_cast<size_t>(kFrames));
  EXPECT_EQ(a.videoDuration, b.videoDuration);
  EXPECT_EQ(a.audioDuration, b.audioDuration);
  EXPECT_EQ(a.pictureTimes, b.pictureTimes);
  EXPECT_TRUE(a.pictures == b.pictures);
  EXPECT_FALSE(a.pcm.empty());
  EXPECT_TRUE(a.pcm == b.pcm);
}

// A child whose files may grow only a little past the file without the index: the file
// completes, its rewrite does not fit.
TEST_P(KeyframeIndex, ADiskThatFillsDuringTheRewriteLeavesTheFileWithoutTheIndex) {
  WriteClip(false, plain);
  ASSERT_EQ(closed, S_OK);
  const std::vector<uint8_t> unindexed = plain.Read();
  ASSERT_FALSE(unindexed.empty());
  const auto inChild = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{unindexed.size() + 16, unindexed.size() + 16};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    WriteClip(true, output);
    std::fprintf(stderr, "CloseFile %08lX %s\n", static_cast<unsigned long>(static_cast<uint32_t>(closed)), TakeErrorDescription().c_str());
    _exit(0);
  };
  EXPECT_EXIT(inChild(), ::testing::ExitedWithCode(0), "CloseFile 80040303 File access error\\.");
  EXPECT_TRUE(output.Read() == unindexed);
  EXPECT_EQ(Leftovers(output), std::vector<std::string>());
}

const Coding kH263Mp3{"H263_Mp3", component::kFourCCH263, kOfferedMp3, false};
const Coding kAvcAac{"Avc_Aac", component::kFourCCAVC1, kOfferedAac, true};

std::string NameOf(const ::testing::TestParamInfo<Coding>& c) { return c.param.name; }

INSTANTIATE_TEST_SUITE_P(Codings, KeyframeIndex, ::testing::Values(kH263Mp3, kAvcAac), NameOf);

}  // namespace
}  // namespace telo::test

// Every pairing of the written codings (H.263 or H.264 video, MP3 or AAC sound, and each
// alone) through the component over the FFmpeg library, from sources ffmpeg makes, judged
// by ffmpeg, ffprobe and flvmeta, and read back through the component.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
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

constexpr LONG kSourceWidth = 320;
constexpr LONG kSourceHeight = 240;
constexpr size_t kPictureBytes = kSourceWidth * kSourceHeight * 3 / 2;
constexpr int kFrames = 100;  // four seconds at 25 frames a second
constexpr double kFrameMs = 40.0;
constexpr LONG kSampleRate = 44100;
constexpr size_t kChunkFrames = 4410;  // 100 ms of sound per WriteAudio

// Made once: ffmpeg's moving test picture, each frame its own (its counter and pattern
// move), and noise, whose every stretch is its own, to line the sound up by.
struct Sources {
  std::vector<uint8_t> pictures;  // I420, kFrames of them
  std::vector<uint8_t> sound;     // 16-bit stereo, as long as the pictures
};

const Sources& TheSources() {
  static const Sources sources = [] {
    Sources s;
    s.pictures = RunTool("ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=25 -frames:v 100 "
                         "-pix_fmt yuv420p -f rawvideo -")
                     .output;
    s.sound = RunTool("ffmpeg -nostdin -v error -f lavfi -i anoisesrc=color=pink:sample_rate=44100:amplitude=0.3:seed=5 "
                      "-t 4 -ac 2 -f s16le -")
                  .output;
    return s;
  }();
  return sources;
}

struct Combination {
  const char* name;
  DWORD video;             // the FourCC chosen, 0 for none
  LONG audio;              // the offered audio format's place, -1 for none
  const char* videoCodec;  // as ffprobe names them
  const char* audioCodec;
  DWORD readFourCC;        // as the component reports the file's video
  double minimumPsnr;      // dB, every frame
  int soundDelay;          // sample frames the sound plays late beside the pictures
};

void PrintTo(const Combination& c, std::ostream* out) { *out << c.name; }

// ffprobe's csv answer for one stream, packets counted; empty when the stream is absent.
std::string Probe(const std::string& path, const char* stream, const char* entries) {
  const ToolResult result = RunTool("ffprobe -v error -count_packets -select_streams " + std::string(stream) +
                                    " -show_entries " + entries + " -of csv=p=0 " + Quoted(path));
  EXPECT_EQ(result.exitCode, 0);
  std::string text = result.Text();
  while (!text.empty() && (text.back() == '\n' || text.back() == ',')) text.pop_back();
  return text;
}

double Psnr(const uint8_t* a, const uint8_t* b, size_t size) {
  double squares = 0;
  for (size_t i = 0; i < size; ++i) squares += (a[i] - b[i]) * (a[i] - b[i]);
  return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * size / squares);
}

int16_t Sample(const std::vector<uint8_t>& pcm, size_t frame) {  // the first channel
  return static_cast<int16_t>(pcm[frame * 4] | pcm[frame * 4 + 1] << 8);
}

// Sample frames by which `decoded` runs behind `source`: the best of the cross-correlations
// over the first two seconds.
int SoundLag(const std::vector<uint8_t>& source, const std::vector<uint8_t>& decoded) {
  const size_t window = 2 * kSampleRate, maxLag = kSampleRate / 5;
  if (source.size() < window * 4 || decoded.size() < (window + maxLag) * 4) return -1;
  int best = -1;
  double bestScore = 0;
  for (size_t lag = 0; lag <= maxLag; ++lag) {
    double score = 0;
    for (size_t i = 0; i < window; i += 3) score += Sample(source, i) * double(Sample(decoded, i + lag));
    if (score > bestScore) {
      bestScore = score;
      best = static_cast<int>(lag);
    }
  }
  return best;
}

class EveryCombination : public WritingFixture, public ::testing::WithParamInterface<Combination> {
 protected:
  void SetUp() override {
    WritingFixture::SetUp();
    ASSERT_EQ(TheSources().pictures.size(), kFrames * kPictureBytes);
    ASSERT_GE(TheSources().sound.size(), kFrames * kFrameMs * kSampleRate / 1000 * 4);
    WriteSources();
  }

  // Pictures and sound interleaved by time, as a host writes them; video at 1 Mbit/s.
  void WriteSources() {
    const Combination& c = GetParam();
    ASSERT_EQ(file->put_videoTracksCount(c.video ? 1 : 0), S_OK);
    ASSERT_EQ(file->put_audioTracksCount(c.audio >= 0 ? 1 : 0), S_OK);
    if (c.video) ChooseSourceVideo(c.video);
    if (c.audio >= 0) ChooseAudio(kSampleRate, 2, 16, 128000, c.audio);
    ASSERT_EQ(Create(), S_OK);
    const std::vector<uint8_t>& sound = TheSources().sound;
    size_t written = 0;  // sample frames
    for (int k = 0; k < kFrames; ++k) {
      if (c.video) {
        ASSERT_EQ(file->WriteVideo(SourcePicture(k).get()), S_OK);
      }
      while (c.audio >= 0 && written * 1000.0 / kSampleRate < (k + 1) * kFrameMs) {
        const auto start = sound.begin() + static_cast<long>(written * 4);
        const std::vector<uint8_t> chunk(start, start + static_cast<long>(kChunkFrames * 4));
        ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(kSampleRate, 2, 16, chunk).get()), S_OK);
        written += kChunkFrames;
      }
    }
    ASSERT_EQ(file->CloseFile(), S_OK);
  }

  void ChooseSourceVideo(DWORD fourCC) {
    const LONG index = OfferedVideoIndex(fourCC);
    ASSERT_GE(index, 0);
    ComPtr<IUnknown> offered;
    ASSERT_EQ(file->get_availableVideoFormat(index, offered.put()), S_OK);
    ComPtr<IVideoFormat> format;
    ASSERT_EQ(offered.QueryTo(format), S_OK);
    ASSERT_EQ(format->put_Width(kSourceWidth), S_OK);
    ASSERT_EQ(format->put_Height(kSourceHeight), S_OK);
    ASSERT_EQ(format->put_FrameRate(25.0), S_OK);
    ASSERT_EQ(format->put_BitRate(1000000), S_OK);
    ASSERT_EQ(file->put_videoFormat(format.get()), S_OK);
  }

  ComPtr<IUnknown> SourcePicture(int k) {
    ComPtr<IUnknown> picture = MediaObjects::Picture(kSourceWidth, kSourceHeight, k * kFrameMs, kFrameMs);
    ComPtr<IMediaData> data;
    EXPECT_EQ(picture.QueryTo(data), S_OK);
    BYTE* buffer = nullptr;
    EXPECT_EQ(data->get_Buffer(&buffer), S_OK);
    const auto start = TheSources().pictures.begin() + static_cast<long>(k * kPictureBytes);
    if (buffer) std::copy(start, start + static_cast<long>(kPictureBytes), buffer);
    return picture;
  }

  // ms of the first packet of a stream, as ffprobe reads the file.
  double StartMs(const char* stream) {
    return std::atof(Probe(output.Path(), stream, "stream=start_time").c_str()) * 1000.0;
  }
  std::vector<uint8_t> FfmpegDecode(const char* map, const char* format) {
    const ToolResult decoded =
        RunTool("ffmpeg -nostdin -v error -i " + Quoted(output.Path()) + " -map " + map + " " + format + " -");
    EXPECT_EQ(decoded.exitCode, 0);
    return decoded.output;
  }
};

// No error by flvmeta's check and the streams in step, not a word from ffmpeg decoding it
// it all.
TEST_P(EveryCombination, PeersFindNothingWrong) {
  const ToolResult check = RunTool("flvmeta --check " + Quoted(output.Path()) + " 2>&1");
  EXPECT_EQ(check.exitCode, 0) << check.Text();
  EXPECT_NE(("\n" + check.Text()).find("\n0 error(s)"), std::string::npos) << check.Text();
  // W40024: the tags of the two streams are out of time order (x264 looks 1.7 s ahead).
  EXPECT_EQ(check.Text().find("desynchronized"), std::string::npos) << check.Text();
  const ToolResult decoding = RunTool("ffmpeg -nostdin -v warning -i " + Quoted(output.Path()) + " -f null - 2>&1");
  EXPECT_EQ(decoding.exitCode, 0);
  EXPECT_EQ(decoding.Text(), "");
}

// ffprobe finds the codings chosen and a packet for every picture and every frame of sound
// (AAC: one a tag; MP3: the frames of LAME's, which holds about two frames back).
TEST_P(EveryCombination, FfprobeFindsTheCodecsAndThePackets) {
  const Combination& c = GetParam();
  const FlvFileView view = Read();
  ASSERT_TRUE(view.wellFormed);
  if (c.video) {
    EXPECT_EQ(Probe(output.Path(), "v:0", "stream=codec_name,width,height,nb_read_packets"),
              std::string(c.videoCodec) + ",320,240," + std::to_string(kFrames));
  } else {
    EXPECT_EQ(Probe(output.Path(), "v", "stream=codec_name"), "");
  }
  if (c.audio < 0) {
    EXPECT_EQ(Probe(output.Path(), "a", "stream=codec_name"), "");
    return;
  }
  EXPECT_EQ(Probe(output.Path(), "a:0", "stream=codec_name,sample_rate,channels"),
            std::string(c.audioCodec) + ",44100,2");
  const int packets = std::atoi(Probe(output.Path(), "a:0", "stream=nb_read_packets").c_str());
  const size_t samples = kFrames * kFrameMs * kSampleRate / 1000;
  if (c.audio == kOfferedAac) {
    EXPECT_EQ(packets, static_cast<int>(view.TagsOfType(8).size()) - 1);  // all but the configuration
    EXPECT_EQ(packets, static_cast<int>((samples + 1024 + 1023) / 1024));
  } else {
    EXPECT_GE(packets, static_cast<int>(samples / 1152));
    EXPECT_LE(packets, static_cast<int>(samples / 1152) + 3);
  }
}

using VideoCombination = EveryCombination;
using SoundCombination = EveryCombination;

// Each picture ffmpeg decodes is its own source frame: near it (the combination's bound
// on every frame), nearer than to the frames beside it.
TEST_P(VideoCombination, EveryPictureIsItsOwnSourceFrame) {
  const Combination& c = GetParam();
  const std::vector<uint8_t> decoded = FfmpegDecode("0:v", "-f rawvideo -pix_fmt yuv420p -fps_mode passthrough");
  ASSERT_EQ(decoded.size(), kFrames * kPictureBytes);
  const std::vector<uint8_t>& source = TheSources().pictures;
  double worst = 99;
  for (int k = 0; k < kFrames; ++k) {
    const uint8_t* out = decoded.data() + k * kPictureBytes;
    const double own = Psnr(out, source.data() + k * kPictureBytes, kPictureBytes);
    worst = std::min(worst, own);
    for (int other : {k - 1, k + 1}) {
      if (other < 0 || other >= kFrames) continue;
      EXPECT_GT(own, Psnr(out, source.data() + other * kPictureBytes, kPictureBytes) + 3) << "frame " << k;
    }
  }
  EXPECT_GT(worst, c.minimumPsnr);
  RecordProperty("worst_psnr_db", std::to_string(worst));
}

// The sound plays where the source put it beside the pictures: with AAC exactly, with MP3
// late by LAME's delay as these files always were.
TEST_P(SoundCombination, TheSoundLinesUpWithTheSource) {
  const Combination& c = GetParam();
  const std::vector<uint8_t> decoded = FfmpegDecode("0:a", "-f s16le -c:a pcm_s16le");
  const int lag = SoundLag(TheSources().sound, decoded);
  ASSERT_GE(lag, 0) << "the sound does not line up anywhere near the source";
  // The source's pictures begin where its sound does.
  const double pictures = c.video ? StartMs("v:0") : 0.0;
  const double late = StartMs("a:0") + lag * 1000.0 / kSampleRate - pictures;
  EXPECT_NEAR(late, c.soundDelay * 1000.0 / kSampleRate, 1.0);
  RecordProperty("sound_late_ms", std::to_string(late));
}

// The component reads its own file: the codings, the picture count, the pictures and the
// sound just as ffmpeg decodes them.
TEST_P(EveryCombination, TheComponentReadsItBackAsFfmpegDoes) {
  const Combination& c = GetParam();
  const UniqueBstr path = UniqueBstr::Copy(output.WidePath().c_str());
  ASSERT_EQ(file->OpenFile(path.get()), S_OK);
  if (c.video) {
    ComPtr<IUnknown> format;
    ASSERT_EQ(file->get_videoFormat(format.put()), S_OK);
    ComPtr<IVideoFormat> video;
    ASSERT_EQ(format.QueryTo(video), S_OK);
    LONG fourCC = 0;
    EXPECT_EQ(video->get_FourCC(&fourCC), S_OK);
    EXPECT_EQ(static_cast<DWORD>(fourCC), c.readFourCC);
    const std::vector<uint8_t> expected = FfmpegDecode("0:v", "-f rawvideo -pix_fmt yuv420p -fps_mode passthrough");
    int pictures = 0;
    for (;; ++pictures) {
      ComPtr<IUnknown> picture;
      ASSERT_EQ(file->ReadVideo(picture.put()), S_OK);
      if (!picture) break;
      ASSERT_LT(pictures, kFrames);
      const auto start = expected.begin() + static_cast<long>(pictures * kPictureBytes);
      ASSERT_EQ(PictureBytes(picture.get()), std::vector<uint8_t>(start, start + static_cast<long>(kPictureBytes)))
          << "picture " << pictures;
    }
    EXPECT_EQ(pictures, kFrames);
  }
  if (c.audio >= 0) {
    ComPtr<IUnknown> format;
    ASSERT_EQ(file->get_audioFormat(format.put()), S_OK);
    ComPtr<IAudioFormatTag> tagged;
    ASSERT_EQ(format.QueryTo(tagged), S_OK);
    LONG tag = 0;
    EXPECT_EQ(tagged->get_FormatTag(&tag), S_OK);
    EXPECT_EQ(tag, c.audio == kOfferedAac ? 255 : 85);
    std::vector<uint8_t> pcm;
    for (;;) {
      ComPtr<IUnknown> delivered;
      ASSERT_EQ(file->ReadAudioSamples(4096, delivered.put()), S_OK);
      const Sound sound = SoundOf(delivered.get());
      if (!sound.present) break;
      pcm.insert(pcm.end(), sound.pcm.begin(), sound.pcm.end());
    }
    const std::vector<uint8_t> expected = FfmpegDecode("0:a", "-f s16le -c:a pcm_s16le");
    EXPECT_EQ(pcm.size(), expected.size());
    EXPECT_TRUE(pcm == expected) << "the sound differs from ffmpeg's decode";
  }
}

using component::kFourCCAVC1;
using component::kFourCCH263;
using component::kFourCCS263;

// MP3 files are written as they always were: LAME's 576 samples and the MP3 decoder's 529
// late. AAC's priming frame moves the sound's tags earlier, beside pictures; alone, the
// sound has nothing to be late against but starts with it.
constexpr int kLameDelay = 1105;
constexpr int kAacPriming = 1024;

const Combination kH263Mp3{"H263_Mp3", kFourCCH263, kOfferedMp3, "flv1", "mp3", kFourCCS263, 35.0, kLameDelay};
const Combination kH263Aac{"H263_Aac", kFourCCH263, kOfferedAac, "flv1", "aac", kFourCCS263, 35.0, 0};
const Combination kAvcMp3{"Avc_Mp3", kFourCCAVC1, kOfferedMp3, "h264", "mp3", kFourCCAVC1, 35.0, kLameDelay};
const Combination kAvcAac{"Avc_Aac", kFourCCAVC1, kOfferedAac, "h264", "aac", kFourCCAVC1, 35.0, 0};
const Combination kH263Only{"H263_Only", kFourCCH263, -1, "flv1", nullptr, kFourCCS263, 35.0, 0};
const Combination kAvcOnly{"Avc_Only", kFourCCAVC1, -1, "h264", nullptr, kFourCCAVC1, 35.0, 0};
const Combination kMp3Only{"Mp3_Only", 0, kOfferedMp3, nullptr, "mp3", 0, 0.0, kLameDelay};
const Combination kAacOnly{"Aac_Only", 0, kOfferedAac, nullptr, "aac", 0, 0.0, kAacPriming};

std::string NameOf(const ::testing::TestParamInfo<Combination>& c) { return c.param.name; }

INSTANTIATE_TEST_SUITE_P(Codings, EveryCombination,
                         ::testing::Values(kH263Mp3, kH263Aac, kAvcMp3, kAvcAac, kH263Only, kAvcOnly, kMp3Only,
                                           kAacOnly),
                         NameOf);
INSTANTIATE_TEST_SUITE_P(Codings, VideoCombination,
                         ::testing::Values(kH263Mp3, kH263Aac, kAvcMp3, kAvcAac, kH263Only, kAvcOnly), NameOf);
INSTANTIATE_TEST_SUITE_P(Codings, SoundCombination,
                         ::testing::Values(kH263Mp3, kH263Aac, kAvcMp3, kAvcAac, kMp3Only, kAacOnly), NameOf);

}  // namespace
}  // namespace telo::test

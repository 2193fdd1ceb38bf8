// A few seconds of a moving picture and a tone written through FFmpeg's H.263 and MP3
// encoders, then judged by tools nobody here wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MediaObjects.h"
#include "WritingFixture.h"
#include "medialib_ffmpeg/ToolRun.h"

namespace telo::test {
namespace {

constexpr int kSeconds = 3;
constexpr double kFrameRate = 25.0;
constexpr LONG kSampleRate = 44100;
constexpr int kChunkSamples = 4410;  // 100 ms of sound per WriteAudio

// key=value lines of ffprobe's flat output.
std::map<std::string, std::string> Probe(const std::string& path, const std::string& what) {
  const ToolResult result = RunTool("ffprobe -v error " + what + " -of default=noprint_wrappers=1 " + Quoted(path));
  EXPECT_EQ(result.exitCode, 0);
  std::map<std::string, std::string> values;
  std::istringstream lines(result.Text());
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

class WritingPeerTest : public WritingFixture {
 protected:
  // Video and sound interleaved by time, as a host writes them.
  void WriteClip() {
    ChooseVideo(kFrameRate, 0, 400000);
    ChooseAudio(kSampleRate, 2, 16, 128000);
    ASSERT_EQ(Create(), S_OK);
    const int frames = static_cast<int>(kSeconds * kFrameRate);
    int& samples = writtenSamples;
    for (int k = 0; k < frames; ++k) {
      const double time = k * 1000.0 / kFrameRate;
      const ComPtr<IUnknown> picture =
          MediaObjects::Picture(kWidth, kHeight, time, 1000.0 / kFrameRate, false, static_cast<uint8_t>(3 * k));
      ASSERT_EQ(file->WriteVideo(picture.get()), S_OK);
      while (samples * 1000.0 / kSampleRate < time + 1000.0 / kFrameRate) {
        const std::vector<uint8_t> tone = MediaObjects::Tone(kSampleRate, samples, kChunkSamples);
        ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(kSampleRate, 2, 16, tone).get()), S_OK);
        samples += kChunkSamples;
      }
    }
    ASSERT_EQ(file->CloseFile(), S_OK);
  }

  int writtenSamples = 0;  // per channel
};

TEST_F(WritingPeerTest, FfprobeReadsTheClipAsWritten) {
  WriteClip();
  const auto video = Probe(output.Path(), "-count_frames -select_streams v:0 -show_entries "
                                          "stream=codec_name,width,height,nb_read_frames");
  EXPECT_EQ(video.at("codec_name"), "flv1");
  EXPECT_EQ(video.at("width"), std::to_string(kWidth));
  EXPECT_EQ(video.at("height"), std::to_string(kHeight));
  EXPECT_EQ(video.at("nb_read_frames"), std::to_string(static_cast<int>(kSeconds * kFrameRate)));
  const auto audio = Probe(output.Path(), "-select_streams a:0 -show_entries stream=codec_name,sample_rate,channels");
  EXPECT_EQ(audio.at("codec_name"), "mp3");
  EXPECT_EQ(audio.at("sample_rate"), std::to_string(kSampleRate));
  EXPECT_EQ(audio.at("channels"), "2");
  const auto format = Probe(output.Path(), "-show_entries format=duration");
  EXPECT_NEAR(std::atof(format.at("duration").c_str()), kSeconds, 0.1);
}

// Closing ends the MP3 stream, so the frames the encoder held back are in the file too.
TEST_F(WritingPeerTest, EverySampleWrittenIsInTheFile) {
  WriteClip();
  const ToolResult decoded =
      RunTool("ffmpeg -nostdin -v error -i " + Quoted(output.Path()) + " -map 0:a -f s16le -");
  EXPECT_GE(decoded.output.size(), static_cast<size_t>(writtenSamples) * 4);
}

// ffmpeg decodes everything without a word, warnings included (the record once lacked its
// object-end marker, which ffmpeg noted on every file).
TEST_F(WritingPeerTest, FfmpegDecodesTheClipWithoutAWord) {
  WriteClip();
  const ToolResult result = RunTool("ffmpeg -nostdin -v warning -i " + Quoted(output.Path()) + " -f null - 2>&1");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.Text(), "");
}

// flvmeta's check finds nothing wrong: it read past the record into the tags while the
// record lacked its end marker.
TEST_F(WritingPeerTest, FlvmetaChecksTheFileClean) {
  WriteClip();
  const ToolResult check = RunTool("flvmeta --check " + Quoted(output.Path()) + " 2>&1");
  EXPECT_EQ(check.exitCode, 0) << check.Text();
  EXPECT_NE(("\n" + check.Text()).find("\n0 error(s)"), std::string::npos) << check.Text();
}

TEST_F(WritingPeerTest, FlvmetaReadsTheClosingRecord) {
  WriteClip();
  const ToolResult dump = RunTool("flvmeta --dump --json " + Quoted(output.Path()));
  EXPECT_EQ(dump.exitCode, 0);
  // Data rates in kilobits per second, the unit of every FLV reader.
  EXPECT_NE(dump.Text().find("\"duration\":3,\"width\":64,\"height\":48,\"videodatarate\":400,"
                             "\"framerate\":25,\"videocodecid\":2,\"audiodatarate\":128"),
            std::string::npos)
      << dump.Text();
}

}  // namespace
}  // namespace telo::test

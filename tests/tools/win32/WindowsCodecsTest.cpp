// Windows: medialib.dll decodes with the system's codecs (under Wine: Media Foundation over
// GStreamer for H.264 and AAC, l3codeca.acm for MP3), so the tool decodes today's files as
// ffmpeg does, and refuses in one sentence, naming it, a codec the system lacks. A library
// without any codecs (the reference one) is refused as a whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "ToolProcess.h"

namespace telo::test {
namespace {

std::string Fixture(const std::string& name) { return std::string(TELO_FIXTURE_DIR) + "/" + name; }

// Text written in the C runtime's text mode, as the console would show it.
std::string WithoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(WithoutCarriageReturns(text));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// ffmpeg -f framemd5's lines as "INDEX TIME MD5", with the times of the .frames fixture.
std::vector<std::string> FfmpegPictures(const std::string& name) {
  std::vector<std::string> md5s;
  for (const std::string& line : Lines(ReadText(Fixture(name + ".framemd5")))) {
    if (line.empty() || line[0] == '#') continue;
    md5s.push_back(line.substr(line.find_last_of(' ') + 1));
  }
  const std::vector<std::string> times = Lines(ReadText(Fixture(name + ".frames")));
  std::vector<std::string> expected;
  for (size_t i = 0; i < md5s.size() && i < times.size(); ++i)
    expected.push_back(std::to_string(i) + " " + times[i] + " " + md5s[i]);
  return expected;
}

TEST(FlvToolOnWindowsCodecs, DecodesH264AacAndMp3PictureForPictureAsFfmpeg) {
  const std::string folder = ScratchFolder("decoded");
  for (const char* name : {"avc_high_aac", "avc_mp3"}) {
    SCOPED_TRACE(name);
    const std::string wav = folder + "/" + name + ".wav";
    const ToolRun run = RunTool({"decode", Fixture(std::string(name) + ".flv"), "--md5", "--wav", wav});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out), FfmpegPictures(name));
    // The WAV's 46-byte header (an 18-byte format chunk), then as many samples as ffmpeg's.
    const auto pcm = std::filesystem::file_size(std::filesystem::u8path(Fixture(std::string(name) + ".pcm")));
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::u8path(wav)), pcm + 46);
  }
}

TEST(FlvToolOnWindowsCodecs, InfoAndThumbsWorkOnH264) {
  const ToolRun info = RunTool({"info", Fixture("avc_high_aac.flv")});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("video     AVC1 320x240, 25 fps, 75 frames"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("audio     format tag 255 (AAC), 44100 Hz, 2 channel(s)"), std::string::npos) << info.out;
  const std::string sheet = ScratchFolder("sheet") + "/sheet.png";
  const ToolRun thumbs = RunTool({"thumbs", Fixture("avc_high_aac.flv"), "-o", sheet, "--count", "6"});
  ASSERT_EQ(thumbs.exitCode, 0) << thumbs.err;
  EXPECT_NE(thumbs.out.find(": 6 pictures,"), std::string::npos) << thumbs.out;
  EXPECT_TRUE(FileExists(sheet));
}

// The file's first codec the system cannot decode is named, in one line about the file.
TEST(FlvToolOnWindowsCodecs, RefusesToDecodeWhatTheSystemLacksNamingTheCodec) {
  const std::string folder = ScratchFolder("refused");
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{"decode", Fixture("av_mp3.flv"), "--md5"}, "decode Sorenson H.263 video"},
      {{"thumbs", Fixture("av_mp3.flv"), "-o", folder + "/sheet.png"}, "decode Sorenson H.263 video"},
      {{"decode", Fixture("avc_h263_aac.flv")}, "decode Sorenson H.263 video"},
      {{"decode", Fixture("adpcm_stereo.flv")}, "decode Flash ADPCM sound"},
      {{"decode", ToolFixture("nellymoser.flv")}, "decode Nellymoser sound"},
      {{"decode", ToolFixture("speex.flv")}, "decode Speex sound"},
      {{"thumbs", ToolFixture("screen.flv"), "-o", folder + "/screen.png"}, "decode Screen Video"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("flvtool: ", 0), 0u) << lines[0];
    const std::string sentence = "flvtool " + c.args[0] + ": medialib.dll beside flvtool cannot " + c.named +
                                 " (this system has no codec for it)";
    EXPECT_EQ(lines[0].substr(lines[0].size() - std::min(lines[0].size(), sentence.size())), sentence);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{});
}

// Wine 8 has no encoder for what the tool writes: a refusal, and no file at all.
TEST(FlvToolOnWindowsCodecs, EncodingIsRefusedAndWritesNothing) {
  const std::string folder = ScratchFolder("encode");
  const struct {
    std::vector<std::string> args;
    const char* refusal;
  } cases[] = {
      {{"encode", ToolFixture("clip.y4m"), "-o", folder + "/out.flv"}, "encode Sorenson H.263 video"},
      {{"encode", ToolFixture("clip.y4m"), "-o", folder + "/vp6.flv", "--fourcc", "VP62"}, "encode VP6 video"},
      {{"demo", folder + "/demo"}, "encode Sorenson H.263 video"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const ToolRun run = RunTool(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithoutCarriageReturns(run.err), "flvtool: flvtool " + c.args[0] + ": medialib.dll beside flvtool cannot " +
                                                   c.refusal + " (this system has no codec for it)\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{});
}

// The tool beside the reference library, as the test builds carry it.
TEST(FlvToolWithoutCodecs, DecodeAndEncodeRefuseInOneSentenceAndInfoWorks) {
  namespace fs = std::filesystem;
  const fs::path built = fs::u8path(FLVTOOL_PROGRAM).parent_path();
  const fs::path beside = fs::u8path(ScratchFolder("reference-tool"));
  fs::copy_file(built / "flvtool.exe", beside / "flvtool.exe");
  fs::copy_file(built / "TeloFLVFile3.dll", beside / "TeloFLVFile3.dll");
  fs::copy_file(built / "medialib_reference.dll", beside / "medialib.dll");
  const std::string program = (beside / "flvtool.exe").u8string();
  const std::string folder = ScratchFolder("reference-out");
  const std::vector<std::string> runs[] = {{"decode", Fixture("avc_high_aac.flv"), "--md5"},
                                           {"encode", ToolFixture("clip.y4m"), "-o", folder + "/out.flv"}};
  for (const std::vector<std::string>& args : runs) {
    SCOPED_TRACE(args[0]);
    const ToolRun run = RunProgram(program, args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(WithoutCarriageReturns(run.err),
              "flvtool: flvtool " + args[0] +
                  " needs a media library with codecs, and medialib.dll beside flvtool has none (it only carries "
                  "bytes through), so only flvtool info works with it\n");
  }
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{});
  const ToolRun info = RunProgram(program, {"info", Fixture("av_mp3.flv")});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("video     S263 160x120, 25 fps, 100 frames, 4000 ms"), std::string::npos) << info.out;
  // The test passes the path with forward slashes; the tool prints Windows' own.
  const std::string fileLine = info.out.substr(0, info.out.find('\n'));
  EXPECT_EQ(fileLine.rfind("file      Z:\\", 0), 0u) << fileLine;
  EXPECT_EQ(fileLine.find('/'), std::string::npos) << "one separator style: " << fileLine;
}

}  // namespace
}  // namespace telo::test

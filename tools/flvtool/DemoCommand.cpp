#include "tools/flvtool/DemoCommand.h"

#include <cstdio>
#include <filesystem>

#include "tools/flvtool/Arguments.h"
#include "tools/flvtool/ContactSheet.h"
#include "tools/flvtool/EncodeLoop.h"
#include "tools/flvtool/FileSummary.h"
#include "tools/flvtool/FlvEncoder.h"
#include "tools/flvtool/PngWriter.h"
#include "tools/flvtool/SoundExtractor.h"
#include "tools/flvtool/TestPattern.h"
#include "tools/flvtool/ToolError.h"
#include "tools/flvtool/VideoReader.h"

namespace telo::flvtool {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr double kFrameRate = 25.0;
constexpr int kSampleRate = 44100;
constexpr double kSeconds = 10.0;

struct DemoPaths {
  std::string flv, wav, sheet;
};

DemoPaths MakePaths(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) ThrowFileError("cannot create " + dir + ": " + error.message());
  const std::filesystem::path base(dir);
  return {(base / "demo.flv").string(), (base / "demo.wav").string(), (base / "demo-sheet.png").string()};
}

void Write(const std::string& path) {
  TestPattern pattern(kWidth, kHeight, kFrameRate, kSampleRate, kSeconds);
  FlvComponent component;
  FlvEncoder encoder(component, path, pattern.Video(), pattern.Audio(), EncodeSettings{});
  EncodeLoop::Run(&pattern, &pattern, encoder);
  encoder.Close();
}

int DecodeAllPictures(FlvComponent& component, int& undecodable) {
  VideoReader reader(component);
  DeliveredPicture picture;
  int count = 0;
  while (reader.Next(picture)) ++count;
  undecodable = reader.Undecodable();
  return count;
}

// A media library without a real video decoder (the reference one) delivers pictures that
// cannot be drawn; the demo says so instead of failing.
std::string WriteSheet(FlvComponent& component, const std::string& path) {
  try {
    const PictureSize size = component.VideoPictureSize();
    PngWriter::Write(ContactSheet::Make(component, size.width, size.height, component.VideoDuration(), SheetLayout{}),
                     path);
    return path;
  } catch (const ToolError& e) {
    if (e.Code() != ExitCode::kComponent) throw;
    return "no contact sheet: " + std::string(e.what());
  }
}

}  // namespace

int DemoCommand::Run(const std::vector<std::string>& args) {
  const Arguments a = Arguments::Parse(args, {});
  a.ExpectPositionals(0, 1, "at most one folder: flvtool demo [DIR]");
  const DemoPaths paths = MakePaths(a.Positionals().empty() ? "flvtool-demo" : a.Positionals()[0]);
  Write(paths.flv);

  FlvComponent component;
  component.Open(paths.flv);
  const FileSummary summary = FileSummary::Of(component, paths.flv);
  int undecodable = 0;
  const int pictures = DecodeAllPictures(component, undecodable);
  WavWriter wav(paths.wav);
  const SoundReport sound = SoundExtractor::Run(component, &wav);
  wav.Close();
  const std::string sheetNote = WriteSheet(component, paths.sheet);

  std::printf("%s", summary.Text().c_str());
  std::printf("decoded   %d picture(s), %d undecodable; %llu bytes of PCM\n", pictures, undecodable,
              static_cast<unsigned long long>(sound.pcmBytes));
  std::printf("wrote     %s\n          %s\n          %s\n", paths.flv.c_str(), paths.wav.c_str(), sheetNote.c_str());
  return pictures > 0 && undecodable == 0 ? 0 : static_cast<int>(ExitCode::kComponent);
}

}  // namespace telo::flvtool

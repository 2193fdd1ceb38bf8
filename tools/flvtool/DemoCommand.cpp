/*
 * Writes a generated clip to an FLV file, then opens it again and runs it back through the
 * picture, sound and contact sheet steps. Run checks the codecs and makes the folder, and Write
 * finishes the file before any reading starts. The reading steps share one open component and run
 * one after another. The exit code is 0 only when all the counts at the end are as expected.
 */
#include "tools/flvtool/DemoCommand.h"

#include <cstdio>
#include <filesystem>

#include "tools/flvtool/Arguments.h"
#include "tools/flvtool/CodecCheck.h"
#include "tools/flvtool/ContactSheet.h"
#include "tools/flvtool/EncodeLoop.h"
#include "tools/flvtool/EncodeSettings.h"
#include "tools/flvtool/FileSummary.h"
#include "tools/flvtool/FlvEncoder.h"
#include "tools/flvtool/Interrupt.h"
#include "tools/flvtool/Messages.h"
#include "tools/flvtool/PendingFile.h"
#include "tools/flvtool/PngWriter.h"
#include "tools/flvtool/ProgressBar.h"
#include "tools/flvtool/SoundReader.h"
#include "tools/flvtool/TestPattern.h"
#include "tools/flvtool/ToolError.h"
#include "tools/flvtool/VideoReader.h"
#include "tools/flvtool/WavWriter.h"

namespace telo::flvtool {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr double kFrameRate = 25.0;
constexpr int kSampleRate = 44100;
constexpr double kSeconds = 10.0;

struct DemoPaths {
  std::string folder, flv, wav, sheet;
};

// The folder is created first, then its name is made absolute and the three file names are built
// from that. The folder member is kept in display form, so it is for printing and not for opening
// files.
DemoPaths MakePaths(const std::string& dir) {
  CreateFolder(dir);
  const std::string folder = std::filesystem::absolute(std::filesystem::u8path(dir)).u8string();
  return {DisplayPath(folder), JoinPath(folder, "demo.flv"), JoinPath(folder, "demo.wav"),
          JoinPath(folder, "demo-sheet.png")};
}

// Ctrl-C leaves no file: the demo's outputs are whole or absent.
void Write(const std::string& path) {
  // One pattern object is both the picture and the sound source. The pending file is declared
  // before the component, so the component is destroyed first.
  TestPattern pattern(kWidth, kHeight, kFrameRate, kSampleRate, kSeconds);
  PendingFile pending(path);
  FlvComponent component;
  FlvEncoder encoder(component, pending.TemporaryPath(), pattern.Video(), pattern.Audio(), EncodeSettings{});
  EncodeLoop::Run(&pattern, &pattern, encoder, pattern.LengthMs());
  // The loop returns normally after Ctrl-C and its report is not used here, so this check has to
  // come before Close and Commit to keep a cut-short file from getting its final name.
  Interrupt::Check("while writing");
  encoder.Close();
  pending.Commit();
}

struct PictureCount {
  int delivered = 0;
  int undecodable = 0;
};

PictureCount DecodeAllPictures(FlvComponent& component) {
  VideoReader reader(component);
  ProgressBar bar("decoding", "frames");
  // A duration of 0 gives the bar -1 instead of a division by zero.
  const double durationMs = component.VideoDuration();
  DeliveredPicture picture;
  while (reader.Next(picture)) bar.Update(durationMs > 0 ? picture.timeMs / durationMs : -1.0, reader.Delivered());
  return {reader.Delivered(), reader.Undecodable()};
}

uint64_t WriteSound(FlvComponent& component, const std::string& path) {
  WavWriter wav(path);
  SoundReader sound(component);
  ComPtr<IMediaData> object;
  DeliveredSound delivered;
  // The object holds the reference while delivered.pcm points into its buffer, so it must stay
  // alive through Append.
  while (sound.Next(object, delivered)) {
    if (delivered.pcmBytes > 0) wav.Append(delivered.format, delivered.pcm, delivered.pcmBytes);
  }
  // Close is called only when something was appended; a file without sound skips it.
  if (!wav.Empty()) wav.Close();
  return sound.PcmBytes();
}

}  // namespace

int DemoCommand::Run(const std::vector<std::string>& args) {
  const Arguments a = Arguments::Parse(args, {});
  a.ExpectPositionals(0, 1, "at most one folder: flvtool demo [DIR]");
  CodecCheck::Require("demo");
  CodecCheck::RequireEncoders("demo", EncodeSettings{});
  const DemoPaths paths = MakePaths(a.Positionals().empty() ? "flvtool-demo" : a.Positionals()[0]);
  // Write's own component is gone when this returns, so the steps below open the finished file
  // with a new one.
  AboutFile(paths.flv, [&] { Write(paths.flv); });

  return AboutFile(paths.flv, [&] {
    FlvComponent component;
    component.Open(paths.flv);
    const FileSummary summary = FileSummary::Of(component, paths.flv);
    const PictureCount pictures = DecodeAllPictures(component);
    const uint64_t pcmBytes = WriteSound(component, paths.wav);
    const PictureSize size = component.VideoPictureSize();
    const Sheet sheet =
        ContactSheet::Make(component, size.width, size.height, component.VideoDuration(), SheetLayout{});
    if (sheet.pictures > 0) AboutFile(paths.sheet, [&] { PngWriter::Write(sheet.image, paths.sheet); });

    std::printf("%s", summary.Text().c_str());
    std::printf("decoded   %d picture(s), %d undecodable; %llu bytes of PCM\n", pictures.delivered,
                pictures.undecodable, static_cast<unsigned long long>(pcmBytes));
    std::printf("wrote     %s\n", paths.flv.c_str());
    if (pcmBytes > 0) std::printf("          %s\n", paths.wav.c_str());
    if (sheet.pictures > 0) std::printf("          %s\n", paths.sheet.c_str());
    std::printf("outputs   in %s\n", paths.folder.c_str());
    // An undecodable picture, missing sound or a short sheet makes the run fail. The counts and
    // file names have been printed by now, so they can still be looked at.
    const bool whole =
        pictures.delivered > 0 && pictures.undecodable == 0 && pcmBytes > 0 && sheet.pictures == SheetLayout{}.count;
    if (!whole) PrintProblem(paths.flv, "the round trip lost pictures or sound (see the counts above)");
    return whole ? 0 : static_cast<int>(ExitCode::kComponent);
  });
}

}  // namespace telo::flvtool

#include "tools/flvtool/DecodeCommand.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>

#include "tools/flvtool/Arguments.h"
#include "tools/flvtool/DecimalText.h"
#include "tools/flvtool/FlvComponent.h"
#include "tools/flvtool/Md5.h"
#include "tools/flvtool/PictureConverter.h"
#include "tools/flvtool/PngWriter.h"
#include "tools/flvtool/SoundExtractor.h"
#include "tools/flvtool/ToolError.h"
#include "tools/flvtool/VideoReader.h"

namespace telo::flvtool {
namespace {

struct DecodeRequest {
  std::string path;
  std::optional<std::string> framesDir;
  std::optional<std::string> wavPath;
  bool md5 = false;
  std::optional<double> fromMs;
  double toMs = std::numeric_limits<double>::infinity();
};

DecodeRequest ParseRequest(const std::vector<std::string>& args) {
  const Arguments a = Arguments::Parse(
      args, {{"frames", true, ""}, {"wav", true, ""}, {"md5", false, ""}, {"from", true, ""}, {"to", true, ""}});
  a.ExpectPositionals(1, 1,
                      "one FLV file: flvtool decode FILE [--frames DIR] [--wav OUT.wav] [--md5] [--from MS] [--to MS]");
  DecodeRequest request;
  request.path = a.Positionals()[0];
  request.framesDir = a.Value("frames");
  request.wavPath = a.Value("wav");
  request.md5 = a.Has("md5");
  if (a.Has("from")) request.fromMs = a.Number("from", 0.0, 0.0, 1e12);
  request.toMs = a.Number("to", request.toMs, 0.0, 1e12);
  if (request.fromMs && *request.fromMs > request.toMs) ThrowUsage("--from lies after --to");
  return request;
}

std::string FramePath(const std::string& dir, int index) {
  char name[32];
  std::snprintf(name, sizeof(name), "frame_%06d.png", index);
  return (std::filesystem::path(dir) / name).string();
}

int DecodeVideo(FlvComponent& component, const DecodeRequest& request) {
  const bool wantPictures = request.framesDir || request.md5;
  std::optional<PictureConverter> converter;
  if (wantPictures) {
    const PictureSize size = component.VideoPictureSize();
    converter.emplace(size.width, size.height);
  }
  VideoReader reader(component);
  DeliveredPicture delivered;
  int index = 0;
  for (; reader.Next(delivered) && delivered.timeMs < request.toMs; ++index) {
    if (!converter) continue;
    const I420Picture picture = converter->ToI420(delivered.frame.get());
    if (request.md5) {
      Md5 md5;
      md5.Update(picture.Bytes().data(), picture.Bytes().size());
      std::printf("%d %s %s\n", index, DecimalText(delivered.timeMs).c_str(), md5.FinishHex().c_str());
    }
    if (request.framesDir) PngWriter::Write(picture.ToRgb(), FramePath(*request.framesDir, index));
  }
  if (reader.Undecodable() > 0)
    std::fprintf(stderr, "flvtool: %d frame(s) could not be decoded\n", reader.Undecodable());
  return index;
}

}  // namespace

int DecodeCommand::Run(const std::vector<std::string>& args) {
  const DecodeRequest request = ParseRequest(args);
  if (request.framesDir) {
    std::error_code error;
    std::filesystem::create_directories(*request.framesDir, error);
    if (error) ThrowFileError("cannot create " + *request.framesDir + ": " + error.message());
  }
  FlvComponent component;
  component.Open(request.path);
  if (request.fromMs) component.Seek(*request.fromMs);
  const int pictures = component.VideoTracks() > 0 ? DecodeVideo(component, request) : 0;
  std::unique_ptr<WavWriter> wav;
  if (request.wavPath) wav = std::make_unique<WavWriter>(*request.wavPath);
  const SoundReport sound =
      component.AudioTracks() > 0 ? SoundExtractor::Run(component, wav.get(), request.toMs) : SoundReport{};
  if (wav) wav->Close();
  std::fprintf(stderr, "flvtool: decoded %d picture(s) and %s ms of sound (%llu PCM bytes)\n", pictures,
               DecimalText(sound.endMs).c_str(), static_cast<unsigned long long>(sound.pcmBytes));
  return 0;
}

}  // namespace telo::flvtool

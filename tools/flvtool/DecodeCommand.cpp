#include "tools/flvtool/DecodeCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "tools/flvtool/Arguments.h"
#include "tools/flvtool/CodecCheck.h"
#include "tools/flvtool/DecimalText.h"
#include "tools/flvtool/DecodeTally.h"
#include "tools/flvtool/FlvComponent.h"
#include "tools/flvtool/Md5.h"
#include "tools/flvtool/Messages.h"
#include "tools/flvtool/PictureConverter.h"
#include "tools/flvtool/PngWriter.h"
#include "tools/flvtool/ProgressBar.h"
#include "tools/flvtool/SoundReader.h"
#include "tools/flvtool/ToolError.h"
#include "tools/flvtool/VideoReader.h"
#include "tools/flvtool/WavWriter.h"

namespace telo::flvtool {
namespace {

struct DecodeRequest {
  std::string path;
  std::optional<std::string> framesDir;
  std::optional<std::string> wavPath;
  bool md5 = false;
  double fromMs = 0.0;
  bool seek = false;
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
  request.seek = a.Has("from");
  request.fromMs = a.Number("from", 0.0, 0.0, 1e12);
  request.toMs = a.Number("to", request.toMs, 0.0, 1e12);
  if (request.fromMs > request.toMs) ThrowUsage("--from lies after --to");
  return request;
}

std::string FrameName(int index) {
  char name[32];
  std::snprintf(name, sizeof(name), "frame_%06d.png", index);
  return name;
}

// What becomes of each picture: its MD5 printed, a PNG written.
class PictureOutput {
 public:
  PictureOutput(const DecodeRequest& request, PictureSize size) : m_request(request) {
    if (request.framesDir || request.md5) m_converter.emplace(size.width, size.height);
  }
  void Take(const DeliveredPicture& delivered, int index) {
    if (!m_converter) return;
    const I420Picture picture = m_converter->ToI420(delivered.frame.get());
    if (m_request.md5) {
      m_md5.Update(picture.Bytes().data(), picture.Bytes().size());
      std::printf("%d %s %s\n", index, DecimalText(delivered.timeMs).c_str(), m_md5.FinishHex().c_str());
    }
    if (m_request.framesDir) PngWriter::Write(picture.ToRgb(), JoinPath(*m_request.framesDir, FrameName(index)));
  }

 private:
  const DecodeRequest& m_request;
  std::optional<PictureConverter> m_converter;
  Md5 m_md5;
};

// Both streams in time order, as a player reads them, so that progress and Ctrl-C reach
// both alike.
class Decoding {
 public:
  Decoding(FlvComponent& component, const DecodeRequest& request)
      : m_component(component),
        m_request(request),
        m_tally(DecodeTally::For(component, request.fromMs, request.toMs)),
        m_pictures(request, m_tally.hasVideo ? component.VideoPictureSize() : PictureSize{}),
        m_video(component, request.toMs),
        m_sound(component, request.toMs),
        m_videoOpen(m_tally.hasVideo),
        m_soundOpen(m_tally.hasAudio) {
    if (request.wavPath) m_wav.emplace(*request.wavPath);
  }

  DecodeTally Run() {
    ProgressBar bar("decoding", "frames");
    while (m_videoOpen || m_soundOpen) {
      if (m_videoOpen && (!m_soundOpen || m_component.VideoTime() <= m_component.AudioTime())) {
        StepVideo();
      } else {
        StepSound();
      }
      bar.Update(m_tally.Fraction(m_component.VideoTime(), m_sound.EndMs()), m_taken, m_tally.expectedPictures);
    }
    m_tally.pictures = m_taken;
    m_tally.undecodable = m_video.Undecodable();
    m_tally.pcmBytes = m_sound.PcmBytes();
    m_tally.soundEndMs = m_sound.EndMs();
    return m_tally;
  }

  // The WAV file is kept only when it holds sound.
  void FinishWav() {
    if (m_wav && !m_wav->Empty()) m_wav->Close();
  }

 private:
  void StepVideo() {
    DeliveredPicture picture;
    if (!m_video.Next(picture) || picture.timeMs >= m_request.toMs) {
      m_videoOpen = false;
      return;
    }
    m_pictures.Take(picture, m_taken++);
  }

  void StepSound() {
    ComPtr<IMediaData> object;
    DeliveredSound sound;
    if (!m_sound.Next(object, sound)) {
      m_soundOpen = false;
      return;
    }
    if (m_wav && sound.pcmBytes > 0) m_wav->Append(sound.format, sound.pcm, sound.pcmBytes);
  }

  FlvComponent& m_component;
  const DecodeRequest& m_request;
  DecodeTally m_tally;
  PictureOutput m_pictures;
  VideoReader m_video;
  SoundReader m_sound;
  std::optional<WavWriter> m_wav;
  int m_taken = 0;  // pictures before --to
  bool m_videoOpen;
  bool m_soundOpen;
};

int Decode(const DecodeRequest& request) {
  if (request.framesDir) CreateFolder(*request.framesDir);
  FlvComponent component;
  component.Open(request.path);
  CodecCheck::RequireDecoders("decode", component, request.path, true);
  if (request.wavPath && component.AudioTracks() < 1) ThrowFileError(request.path, "it has no sound for --wav");
  if ((request.framesDir || request.md5) && component.VideoTracks() < 1)
    ThrowFileError(request.path, std::string("it has no video for ") + (request.md5 ? "--md5" : "--frames"));
  if (request.seek) component.Seek(request.fromMs);
  Decoding decoding(component, request);
  const DecodeTally tally = decoding.Run();
  decoding.FinishWav();
  std::fprintf(stderr, "flvtool: decoded %d picture(s) and %s ms of sound (%llu PCM bytes)\n", tally.pictures,
               DecimalText(tally.soundEndMs).c_str(), static_cast<unsigned long long>(tally.pcmBytes));
  std::vector<std::string> problems = tally.Problems();
  if (request.wavPath && tally.pcmBytes == 0)
    problems.push_back("no sound came out, so " + DisplayPath(*request.wavPath) + " was not written");
  for (const std::string& problem : problems) PrintProblem(request.path, problem);
  return problems.empty() ? 0 : static_cast<int>(ExitCode::kComponent);
}

}  // namespace

int DecodeCommand::Run(const std::vector<std::string>& args) {
  const DecodeRequest request = ParseRequest(args);
  CodecCheck::Require("decode");
  return AboutFile(request.path, [&] { return Decode(request); });
}

}  // namespace telo::flvtool

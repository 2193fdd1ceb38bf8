/*
 * Turns one or two input files into one FLV file. Run reads the arguments and checks the codecs;
 * Encode then opens the inputs, picks one source of pictures and one of sound, and lets EncodeLoop
 * feed both to the encoder. The output grows under a temporary name and gets its real one only
 * after Close. Ctrl-C keeps what was written so far under the real name, but with its own exit
 * code.
 */
#include "tools/flvtool/EncodeCommand.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "tools/flvtool/Arguments.h"
#include "tools/flvtool/CodecCheck.h"
#include "tools/flvtool/DecimalText.h"
#include "tools/flvtool/EncodeLoop.h"
#include "tools/flvtool/FileAccess.h"
#include "tools/flvtool/FlvEncoder.h"
#include "tools/flvtool/Messages.h"
#include "tools/flvtool/PendingFile.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

// Options left out keep the defaults of EncodeSettings, and the sound coding falls back to mp3.
// Names are matched exactly, so h263 in lower case is a usage error.
EncodeSettings ParseSettings(const Arguments& a) {
  EncodeSettings settings;
  settings.fourCC = a.Value("fourcc").value_or(settings.fourCC);
  if (settings.fourCC != "H263" && settings.fourCC != "VP60" && settings.fourCC != "VP61" &&
      settings.fourCC != "VP62" && settings.fourCC != "AVC1")
    ThrowUsage("--fourcc takes H263, VP60, VP61, VP62 or AVC1");
  const std::string sound = a.Value("audio").value_or("mp3");
  if (sound != "mp3" && sound != "aac") ThrowUsage("--audio takes mp3 or aac");
  settings.sound = sound == "aac" ? SoundCoding::Aac : SoundCoding::Mp3;
  settings.videoBitRate = a.Integer("bitrate", settings.videoBitRate, 10000, 100000000);
  settings.audioBitRate = a.Integer("audio-bitrate", settings.audioBitRate, 8000, 320000);
  settings.frameRate = a.Number("rate", settings.frameRate, 1.0, 120.0);
  return settings;
}

// Video from the first input that has it, sound from the first that has it.
MediaInput* FirstWith(const std::vector<std::unique_ptr<MediaInput>>& inputs, bool video) {
  // Argument order decides. If the first input has pictures and sound and the second only sound,
  // both picks are the first and the second goes unused. Null means that no input has the stream.
  for (const auto& input : inputs) {
    if (video ? input->Video().has_value() : input->Audio().has_value()) return input.get();
  }
  return nullptr;
}

// The component writes under a temporary name; a first creation of that file here gives a
// folder that cannot be written the system's own reason, which CreateFileA would not.
void CheckCreatable(const PendingFile& pending) {
  try {
    // Closed at once, so that the component can open the same name itself.
    std::fclose(FileAccess::Open(pending.TemporaryPath(), "wb"));
  } catch (const ToolError& e) {
    // A new error with the same code and text, so that About names the output the user asked for
    // and not the temporary file.
    throw ToolError(e.Code(), e.what()).About(pending.Path());
  }
}

int Encode(const Arguments& a, const std::string& output, const EncodeSettings& settings) {
  std::vector<std::unique_ptr<MediaInput>> inputs;
  for (const std::string& path : a.Positionals()) inputs.push_back(OpenMediaInput(path, settings.sound));
  MediaInput* video = FirstWith(inputs, true);
  MediaInput* audio = FirstWith(inputs, false);
  // Streams that were not picked are dropped before the loop, including the unused half of an
  // input that supplies only one.
  for (const auto& input : inputs) {
    if (input.get() != video) input->DropVideo();
    if (input.get() != audio) input->DropAudio();
  }
  PendingFile pending(output);  // outlives the component, which closes the file as it goes
  CheckCreatable(pending);
  FlvComponent component;
  FlvEncoder encoder = AboutFile(output, [&] {
    return FlvEncoder(component, pending.TemporaryPath(), video ? video->Video() : std::nullopt,
                      audio ? audio->Audio() : std::nullopt, settings);
  });
  // The longer stream sets the progress length: 10000 ms of pictures with 9500 ms of sound gives
  // 10000.
  const double lengthMs = std::max(video ? video->LengthMs() : 0.0, audio ? audio->LengthMs() : 0.0);
  const EncodeReport report = EncodeLoop::Run(video, audio, encoder, lengthMs);
  // Close comes before Commit, as the name may change only once the component has finished the
  // file. An error thrown here skips Commit.
  AboutFile(output, [&] { encoder.Close(); });
  pending.Commit();
  const std::string held = std::to_string(report.pictures) + " picture(s) up to " +
                           DecimalText(report.videoEndMs / 1000.0) + " s and " + std::to_string(report.soundBlocks) +
                           " sound block(s) up to " + DecimalText(report.soundEndMs / 1000.0) + " s";
  if (report.interrupted) {
    PrintProblem(output, "interrupted; closed as a complete file holding " + held);
    return static_cast<int>(ExitCode::kInterrupted);
  }
  std::printf("%s: %lld picture(s) in, %s fps, %lld sound block(s) in\n", DisplayPath(output).c_str(),
              static_cast<long long>(report.pictures), DecimalText(encoder.FrameRate()).c_str(),
              static_cast<long long>(report.soundBlocks));
  return 0;
}

}  // namespace

int EncodeCommand::Run(const std::vector<std::string>& args) {
  const Arguments a = Arguments::Parse(args, {{"output", true, "o"},
                                              {"fourcc", true, ""},
                                              {"audio", true, ""},
                                              {"bitrate", true, ""},
                                              {"audio-bitrate", true, ""},
                                              {"rate", true, ""}});
  a.ExpectPositionals(1, 2, "one or two inputs: flvtool encode INPUT [INPUT2] -o OUT.flv [options]");
  const std::string output = a.Required("output");
  // Settings are parsed before the codec checks, as RequireEncoders needs them to know what to
  // look for.
  const EncodeSettings settings = ParseSettings(a);
  CodecCheck::Require("encode");
  CodecCheck::RequireEncoders("encode", settings);
  return Encode(a, output, settings);
}

}  // namespace telo::flvtool

/*
 * Gathers a description of an opened file and gives it out as JSON or as aligned text. The stream
 * figures, the damage and the event count come from the component, while the metadata items come
 * from a separate scan of the file at the given path. Of collects everything into the structure,
 * so Json and Text need no component afterwards. A missing stream is an empty optional, shown as
 * null or none.
 */
#include "tools/flvtool/FileSummary.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "media/WaveFormatTag.h"
#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/DecimalText.h"
#include "tools/flvtool/FlvEncoder.h"
#include "tools/flvtool/FlvFileScan.h"
#include "tools/flvtool/Messages.h"
#include "tools/flvtool/Utf8.h"

namespace telo::flvtool {
namespace {

// No track and no format both give an empty result. Once there is a format, a getter that fails
// throws, so the caller does not get a half-filled summary.
std::optional<VideoSummary> VideoOf(const FlvComponent& component) {
  if (component.VideoTracks() < 1) return std::nullopt;
  const ComPtr<IVideoFormat> format = component.VideoFormat();
  if (!format) return std::nullopt;
  VideoSummary video;
  LONG fourCC = 0;
  CheckComCall(format->get_FourCC(&fourCC), "IVideoFormat::get_FourCC");
  video.fourCC = FourCCText(fourCC);
  CheckComCall(format->get_Width(&video.width), "IVideoFormat::get_Width");
  CheckComCall(format->get_Height(&video.height), "IVideoFormat::get_Height");
  CheckComCall(format->get_FrameRate(&video.frameRate), "IVideoFormat::get_FrameRate");
  CheckComCall(format->get_BitRate(&video.bitRate), "IVideoFormat::get_BitRate");
  video.durationMs = component.VideoDuration();
  // An estimate from rate and duration, not a count: 29.97 fps over 10010 ms gives 299.9997,
  // rounded to 300.
  video.frames = std::llround(video.frameRate * video.durationMs / 1000.0);
  return video;
}

std::optional<AudioSummary> AudioOf(const FlvComponent& component) {
  if (component.AudioTracks() < 1) return std::nullopt;
  const ComPtr<IAudioFormat> format = component.AudioFormat();
  if (!format) return std::nullopt;
  AudioSummary audio;
  // The tag the component chose for the file's sound; a library whose formats cannot read
  // it back leaves 0.
  ComPtr<IAudioFormatTag> tagged;
  // Failing to get this interface is tolerated, unlike a failing get_FormatTag, which throws.
  if (SUCCEEDED(format.QueryTo(tagged)) && tagged) {
    LONG tag = 0;
    CheckComCall(tagged->get_FormatTag(&tag), "IAudioFormatTag::get_FormatTag");
    audio.formatTag = tag;
  }
  CheckComCall(format->get_SampleRate(&audio.sampleRate), "IAudioFormat::get_SampleRate");
  CheckComCall(format->get_Channels(&audio.channels), "IAudioFormat::get_Channels");
  CheckComCall(format->get_BitsPerSample(&audio.bitsPerSample), "IAudioFormat::get_BitsPerSample");
  CheckComCall(format->get_BitRate(&audio.bitRate), "IAudioFormat::get_BitRate");
  audio.durationMs = component.AudioDuration();
  return audio;
}

// Numbers and booleans; the format layer leaves other values empty.
bool IsScalar(const ScriptDataPair& item) {
  const VARTYPE type = item.Value.type();
  return type == VT_R8 || type == VT_I4 || type == VT_BOOL;
}

// Call this only for items that pass IsScalar: whatever is neither VT_BOOL nor VT_I4 is read as a
// double.
nlohmann::ordered_json ItemValue(const ScriptDataPair& item) {
  const VARIANT& v = item.Value.get();
  if (v.vt == VT_BOOL) return v.boolVal != VARIANT_FALSE;
  // Integers are widened to double, so a VT_I4 of 5 appears in the JSON as 5.0.
  const double number = v.vt == VT_I4 ? static_cast<double>(v.lVal) : v.dblVal;
  if (!std::isfinite(number)) return nullptr;  // JSON has no NaN or infinity
  return number;
}

}  // namespace

// The component must have this same path open, or metadata and streams would describe different
// files. The sink does not reset its event count, so the figure covers one opening only if the
// component has opened just one file.
FileSummary FileSummary::Of(const FlvComponent& component, const std::string& path) {
  const FlvFileScan scan = FlvFileScan::Read(path);
  FileSummary summary;
  summary.file = path;
  summary.video = VideoOf(component);
  summary.audio = AudioOf(component);
  summary.metadata = scan.metadata;
  summary.damaged = component.Damaged();
  summary.progressEvents = component.Sink().Events();
  return summary;
}

std::string FileSummary::Json() const {
  nlohmann::ordered_json json;
  // The ordered type keeps the keys in the order they are set here. Streams and metadata start as
  // null, so that their keys are present even without data.
  json["file"] = DisplayPath(file);
  json["video"] = nullptr;
  if (video) {
    json["video"] = {{"fourcc", video->fourCC},       {"width", video->width},   {"height", video->height},
                     {"frameRate", video->frameRate}, {"frames", video->frames}, {"durationMs", video->durationMs},
                     {"bitRate", video->bitRate}};
  }
  json["audio"] = nullptr;
  if (audio) {
    json["audio"] = {{"formatTag", audio->formatTag},   {"sampleRate", audio->sampleRate},
                     {"channels", audio->channels},     {"bitsPerSample", audio->bitsPerSample},
                     {"durationMs", audio->durationMs}, {"bitRate", audio->bitRate}};
  }
  json["metadata"] = nullptr;
  if (metadata) {
    // Made an object first, so that metadata without a scalar item gives an empty object and not
    // null.
    json["metadata"] = nlohmann::ordered_json::object();
    for (const ScriptDataPair& item : *metadata) {
      // A repeated name overwrites the earlier value in its place, whereas Text prints both.
      if (IsScalar(item)) json["metadata"][WideToUtf8(item.Name)] = ItemValue(item);
    }
  }
  // Made an array first, so that a file without damage gives an empty array and not null.
  json["damaged"] = nlohmann::ordered_json::array();
  for (const DamagedStretch& d : damaged) json["damaged"].push_back({{"offset", d.offset}, {"bytes", d.bytes}});
  // ASCII only, other characters as \u escapes; text that is not UTF-8 becomes U+FFFD.
  return json.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

namespace {

// The sound a wave format tag stands for, for people; nothing for tags without a name.
std::string SoundName(int tag) {
  // A tag outside this list gives an empty string, and Text then shows the number alone.
  switch (static_cast<WaveFormatTag>(tag)) {
    case WaveFormatTag::Pcm: return " (PCM)";
    case WaveFormatTag::Adpcm: return " (ADPCM)";
    case WaveFormatTag::ALaw: return " (G.711 A-law)";
    case WaveFormatTag::MuLaw: return " (G.711 mu-law)";
    case WaveFormatTag::Mp3: return " (MP3)";
    case WaveFormatTag::RawAac: return " (AAC)";
    case WaveFormatTag::Nellymoser: return " (Nellymoser)";
    case WaveFormatTag::Speex: return " (Speex)";
    case WaveFormatTag::Unknown: return " (a format of the file none decodes)";
    default: return "";
  }
}

}  // namespace

// Labels fill ten columns. Those of metadata and damaged stop at nine, because the first value
// after them brings its own leading space.
std::string FileSummary::Text() const {
  std::string text = "file      " + DisplayPath(file) + "\n";
  if (video) {
    text += "video     " + video->fourCC + " " + std::to_string(video->width) + "x" + std::to_string(video->height) +
            ", " + DecimalText(video->frameRate) + " fps, " + std::to_string(video->frames) + " frames, " +
            DecimalText(video->durationMs) + " ms, " + std::to_string(video->bitRate) + " bit/s\n";
  } else {
    text += "video     none\n";
  }
  if (audio) {
    text += "audio     format tag " + std::to_string(audio->formatTag) + SoundName(audio->formatTag) + ", " +
            std::to_string(audio->sampleRate) +
            " Hz, " + std::to_string(audio->channels) + " channel(s), " + std::to_string(audio->bitsPerSample) +
            " bits, " + DecimalText(audio->durationMs) + " ms, " + std::to_string(audio->bitRate) + " bit/s\n";
  } else {
    text += "audio     none\n";
  }
  if (metadata) {
    text += "metadata ";
    for (const ScriptDataPair& item : *metadata) {
      if (!IsScalar(item)) continue;
      const VARIANT& v = item.Value.get();
      const std::string value =
          v.vt == VT_BOOL ? (v.boolVal ? "true" : "false") : DecimalText(v.vt == VT_I4 ? v.lVal : v.dblVal);
      text += " " + WideToUtf8(item.Name) + "=" + value;
    }
    text += "\n";
  } else {
    text += "metadata  none\n";
  }
  text += "damaged  ";
  if (damaged.empty()) text += " none";
  // Stretches of 120 bytes at 4096 and 8 bytes at 9000 print as: 120 bytes at 4096, 8 bytes at
  // 9000.
  for (size_t i = 0; i < damaged.size(); ++i)
    text += (i ? ", " : " ") + std::to_string(damaged[i].bytes) + " bytes at " + std::to_string(damaged[i].offset);
  text += "\n";
  text += "opening   " + std::to_string(progressEvents) + " progress events\n";
  return text;
}

}  // namespace telo::flvtool

#include "tools/flvtool/FileSummary.h"

#include <cmath>
#include <cstdio>

#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/DecimalText.h"
#include "tools/flvtool/FlvEncoder.h"
#include "tools/flvtool/FlvFileScan.h"
#include "tools/flvtool/JsonWriter.h"

namespace telo::flvtool {
namespace {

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
  video.frames = std::llround(video.frameRate * video.durationMs / 1000.0);
  return video;
}

std::optional<AudioSummary> AudioOf(const FlvComponent& component, const FlvFileScan& scan) {
  if (component.AudioTracks() < 1) return std::nullopt;
  const ComPtr<IAudioFormat> format = component.AudioFormat();
  if (!format) return std::nullopt;
  AudioSummary audio;
  audio.formatTag = scan.firstSoundFormat ? FlvFileScan::WaveFormatTag(*scan.firstSoundFormat) : 0;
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

void WriteItem(JsonWriter& json, const ScriptDataPair& item) {
  const VARIANT& v = item.Value.get();
  json.Key(item.Name);
  if (v.vt == VT_BOOL) return json.Boolean(v.boolVal != VARIANT_FALSE);
  json.Number(v.vt == VT_I4 ? static_cast<double>(v.lVal) : v.dblVal);
}

}  // namespace

FileSummary FileSummary::Of(const FlvComponent& component, const std::string& path) {
  const FlvFileScan scan = FlvFileScan::Read(path);
  FileSummary summary;
  summary.file = path;
  summary.video = VideoOf(component);
  summary.audio = AudioOf(component, scan);
  summary.metadata = scan.metadata;
  summary.progressEvents = component.Sink().Events();
  return summary;
}

std::string FileSummary::Json() const {
  JsonWriter json;
  json.BeginObject();
  json.Key("file");
  json.String(file);
  json.Key("video");
  if (!video) {
    json.Null();
  } else {
    json.BeginObject();
    json.StringField("fourcc", video->fourCC);
    json.IntegerField("width", video->width);
    json.IntegerField("height", video->height);
    json.NumberField("frameRate", video->frameRate);
    json.IntegerField("frames", video->frames);
    json.NumberField("durationMs", video->durationMs);
    json.IntegerField("bitRate", video->bitRate);
    json.EndObject();
  }
  json.Key("audio");
  if (!audio) {
    json.Null();
  } else {
    json.BeginObject();
    json.IntegerField("formatTag", audio->formatTag);
    json.IntegerField("sampleRate", audio->sampleRate);
    json.IntegerField("channels", audio->channels);
    json.IntegerField("bitsPerSample", audio->bitsPerSample);
    json.NumberField("durationMs", audio->durationMs);
    json.IntegerField("bitRate", audio->bitRate);
    json.EndObject();
  }
  json.Key("metadata");
  if (!metadata) {
    json.Null();
  } else {
    json.BeginObject();
    for (const ScriptDataPair& item : *metadata) {
      if (IsScalar(item)) WriteItem(json, item);
    }
    json.EndObject();
  }
  json.EndObject();
  return json.Text();
}

std::string FileSummary::Text() const {
  std::string text = "file      " + file + "\n";
  if (video) {
    text += "video     " + video->fourCC + " " + std::to_string(video->width) + "x" + std::to_string(video->height) +
            ", " + DecimalText(video->frameRate) + " fps, " + std::to_string(video->frames) + " frames, " +
            DecimalText(video->durationMs) + " ms, " + std::to_string(video->bitRate) + " bit/s\n";
  } else {
    text += "video     none\n";
  }
  if (audio) {
    text += "audio     format tag " + std::to_string(audio->formatTag) + ", " + std::to_string(audio->sampleRate) +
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
      text += " " + WideToAnsi(item.Name) + "=" + value;
    }
    text += "\n";
  } else {
    text += "metadata  none\n";
  }
  text += "opening   " + std::to_string(progressEvents) + " progress events\n";
  return text;
}

}  // namespace telo::flvtool

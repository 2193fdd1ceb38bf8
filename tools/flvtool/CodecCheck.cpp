#include "tools/flvtool/CodecCheck.h"

#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/FlvFileScan.h"
#include "tools/flvtool/MediaObjects.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

constexpr LONG kMp3Tag = 85;
constexpr LONG kRawAacTag = 255;

const std::string kLibrary = std::string("medialib") + FLVTOOL_MODULE_SUFFIX + " beside flvtool";

ComPtr<IMediaCodecs> LibraryCodecs() {
  return MediaObjects::Create<IMediaCodecs>(CLSID_MediaLibrary, "MediaLibrary");
}

// One IMediaCodecs question about `code`.
bool Ask(IMediaCodecs* codecs, HRESULT (STDMETHODCALLTYPE IMediaCodecs::*question)(LONG, VARIANT_BOOL*), LONG code,
         const char* call) {
  VARIANT_BOOL answer = VARIANT_FALSE;
  CheckComCall((codecs->*question)(code, &answer), call);
  return answer != VARIANT_FALSE;
}

LONG FourCCOf(const std::string& text) {
  LONG code = 0;
  for (size_t i = 0; i < 4 && i < text.size(); ++i) code |= static_cast<LONG>(static_cast<uint8_t>(text[i])) << (8 * i);
  return code;
}

std::string TextOf(LONG fourCC) {
  std::string text;
  for (int i = 0; i < 4; ++i) text += static_cast<char>((fourCC >> (8 * i)) & 0xFF);
  return text;
}

// What FLV's video codec ids and sound formats name.
std::string VideoName(int codecId, LONG fourCC) {
  switch (codecId) {
    case 2: return "Sorenson H.263 video";
    case 3: return "Screen Video";
    case 4: return "VP6 video";
    case 5: return "VP6 video with alpha";
    case 6: return "Screen Video 2";
    case 7: return "H.264 video";
    case 12: return "HEVC video";
    default: return "video of FourCC " + TextOf(fourCC);
  }
}

std::string SoundName(int soundFormat) {
  switch (soundFormat) {
    case 0:
    case 3: return "PCM sound";
    case 1: return "Flash ADPCM sound";
    case 2:
    case 14: return "MP3 sound";
    case 4:
    case 5:
    case 6: return "Nellymoser sound";
    case 7:
    case 8: return "G.711 sound";
    case 10: return "AAC sound";
    case 11: return "Speex sound";
    default: return "sound of format " + std::to_string(soundFormat);
  }
}

[[noreturn]] void Refuse(const std::string& command, const std::string& what, const char* verb) {
  throw ToolError(ExitCode::kComponent, "flvtool " + command + ": " + kLibrary + " cannot " + verb + " " + what +
                                            " (this system has no codec for it)");
}

}  // namespace

bool CodecCheck::LibraryHasCodecs() {
  const auto library = MediaObjects::Create<IMediaLibrary>(CLSID_MediaLibrary, "MediaLibrary");
  VARIANT_BOOL hasCodecs = VARIANT_FALSE;
  CheckComCall(library->get_HasCodecs(&hasCodecs), "IMediaLibrary::get_HasCodecs");
  return hasCodecs != VARIANT_FALSE;
}

void CodecCheck::Require(const std::string& command) {
  if (LibraryHasCodecs()) return;
  throw ToolError(ExitCode::kComponent, "flvtool " + command + " needs a media library with codecs, and " + kLibrary +
                                            " has none (it only carries bytes through), so only flvtool info works "
                                            "with it");
}

void CodecCheck::RequireDecoders(const std::string& command, const FlvComponent& component, const std::string& path,
                                 bool sound) {
  const ComPtr<IMediaCodecs> codecs = LibraryCodecs();
  const FlvFileScan scan = FlvFileScan::Read(path);
  if (const ComPtr<IVideoFormat> video = component.VideoTracks() > 0 ? component.VideoFormat() : nullptr) {
    LONG fourCC = 0;
    CheckComCall(video->get_FourCC(&fourCC), "IVideoFormat::get_FourCC");
    if (!Ask(codecs.get(), &IMediaCodecs::CanDecodeVideo, fourCC, "IMediaCodecs::CanDecodeVideo"))
      Refuse(command, VideoName(scan.videoCodecId.value_or(-1), fourCC), "decode");
  }
  if (!sound) return;
  if (const ComPtr<IAudioFormat> audio = component.AudioTracks() > 0 ? component.AudioFormat() : nullptr) {
    ComPtr<IAudioFormatTag> tagged;
    LONG tag = 0;
    if (SUCCEEDED(audio.QueryTo(tagged)) && tagged)
      CheckComCall(tagged->get_FormatTag(&tag), "IAudioFormatTag::get_FormatTag");
    if (!Ask(codecs.get(), &IMediaCodecs::CanDecodeAudio, tag, "IMediaCodecs::CanDecodeAudio"))
      Refuse(command, SoundName(scan.soundFormat.value_or(-1)), "decode");
  }
}

void CodecCheck::RequireEncoders(const std::string& command, const EncodeSettings& settings) {
  const ComPtr<IMediaCodecs> codecs = LibraryCodecs();
  if (!Ask(codecs.get(), &IMediaCodecs::CanEncodeVideo, FourCCOf(settings.fourCC), "IMediaCodecs::CanEncodeVideo")) {
    const char* name = settings.fourCC == "H263" ? "Sorenson H.263 video"
                       : settings.fourCC == "AVC1" ? "H.264 video"
                                                   : "VP6 video";
    Refuse(command, name, "encode");
  }
  const bool aac = settings.sound == SoundCoding::Aac;
  if (!Ask(codecs.get(), &IMediaCodecs::CanEncodeAudio, aac ? kRawAacTag : kMp3Tag, "IMediaCodecs::CanEncodeAudio"))
    Refuse(command, aac ? "AAC sound" : "MP3 sound", "encode");
}

}  // namespace telo::flvtool

#include "medialib/backend/BackendCodecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "medialib/backend/FourCC.h"
#include "medialib/ffmpeg/FfmpegAudioDecoder.h"
#include "medialib/WaveFormat.h"

namespace telo::medialib {

bool BackendHasCodecs() noexcept { return true; }

bool BackendDecodesVideo(LONG fourCC) noexcept { return CodingOf(fourCC, -1) != VideoCoding::Unknown; }

// The H.263 encoder's frames are what the component files under H.263's and VP6's codes;
// H.264 needs libx264 in the FFmpeg build.
bool BackendEncodesVideo(LONG fourCC) noexcept {
  switch (CodingOf(fourCC, -1)) {
    case VideoCoding::H263:
    case VideoCoding::Vp6: return true;
    case VideoCoding::H264: return avcodec_find_encoder_by_name("libx264") != nullptr;
    default: return false;
  }
}

bool BackendDecodesAudio(LONG formatTag) noexcept {
  const AVCodecID id = FfmpegAudioDecoder::CodecFor(formatTag, 16);
  return id != AV_CODEC_ID_NONE && avcodec_find_decoder(id) != nullptr;
}

bool BackendEncodesAudio(LONG formatTag) noexcept {
  if (formatTag == kWaveFormatMp3) return avcodec_find_encoder_by_name("libmp3lame") != nullptr;
  if (formatTag == kWaveFormatRawAac) return avcodec_find_encoder_by_name("aac") != nullptr;
  return false;
}

}  // namespace telo::medialib

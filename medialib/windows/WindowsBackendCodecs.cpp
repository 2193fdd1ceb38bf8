#include "medialib/backend/BackendCodecs.h"

#include "medialib/windows/PlatformCodecs.h"

namespace telo::medialib {

bool BackendHasCodecs() noexcept { return true; }

bool BackendDecodesVideo(LONG fourCC) noexcept {
  try {
    return PlatformCodecs::VideoDecoderFor(fourCC, -1) != PlatformVideoDecoder::None;
  } catch (...) {
    return false;
  }
}

bool BackendEncodesVideo(LONG fourCC) noexcept {
  try {
    return PlatformCodecs::VideoEncoderFor(fourCC, -1) != PlatformEncoder::None;
  } catch (...) {
    return false;
  }
}

bool BackendDecodesAudio(LONG formatTag) noexcept {
  try {
    AudioDecoderSettings settings;
    settings.formatTag = formatTag;
    return PlatformCodecs::AudioDecoderFor(settings) != PlatformAudioDecoder::None;
  } catch (...) {
    return false;
  }
}

bool BackendEncodesAudio(LONG formatTag) noexcept {
  try {
    return PlatformCodecs::AudioEncoderFor(formatTag) != PlatformEncoder::None;
  } catch (...) {
    return false;
  }
}

}  // namespace telo::medialib

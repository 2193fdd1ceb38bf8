/*
 * Answers yes-or-no codec questions from the same PlatformCodecs choice that the backend's
 * factories use, without creating a decoder.
 */
#include "medialib/backend/BackendCodecs.h"

#include "medialib/windows/PlatformCodecs.h"

namespace telo::medialib {

bool BackendHasCodecs() noexcept { return true; }

bool BackendDecodesVideo(LONG fourCC) noexcept {
  // An exception leaving a noexcept function would end the process, so a query that throws counts
  // as "cannot decode".
  try {
    return PlatformCodecs::VideoDecoderFor(fourCC, -1) != PlatformVideoDecoder::None;
  } catch (...) {
    return false;
  }
}

// No encoder yet (WindowsBackend.h).
bool BackendEncodesVideo(LONG) noexcept { return false; }

bool BackendDecodesAudio(LONG formatTag) noexcept {
  try {
    return PlatformCodecs::AudioDecoderFor(formatTag) != PlatformAudioDecoder::None;
  } catch (...) {
    return false;
  }
}

bool BackendEncodesAudio(LONG) noexcept { return false; }

}  // namespace telo::medialib

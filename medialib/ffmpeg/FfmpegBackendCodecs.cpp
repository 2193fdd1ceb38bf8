#include "medialib/backend/BackendCodecs.h"

#include "medialib/backend/FourCC.h"

namespace telo::medialib {

bool BackendHasCodecs() noexcept { return true; }

bool BackendDecodesVideo(LONG fourCC) noexcept { return CodingOf(fourCC, -1) != VideoCoding::Unknown; }

// The video encoder writes Sorenson H.263 frames, which the component files under these codes.
bool BackendEncodesVideo(LONG fourCC) noexcept {
  const VideoCoding coding = CodingOf(fourCC, -1);
  return coding == VideoCoding::H263 || coding == VideoCoding::Vp6;
}

bool BackendDecodesAudio(LONG formatTag) noexcept {
  return formatTag == 1 || formatTag == 2 || formatTag == 85 || formatTag == 255;
}

bool BackendEncodesAudio(LONG formatTag) noexcept { return formatTag == 85; }

}  // namespace telo::medialib

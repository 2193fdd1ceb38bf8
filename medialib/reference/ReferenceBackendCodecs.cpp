#include "medialib/backend/BackendCodecs.h"

namespace telo::medialib {

// Its codecs only carry bytes through: nothing it delivers is a picture or a sound.
bool BackendHasCodecs() noexcept { return false; }
bool BackendDecodesVideo(LONG) noexcept { return false; }
bool BackendEncodesVideo(LONG) noexcept { return false; }
bool BackendDecodesAudio(LONG) noexcept { return false; }
bool BackendEncodesAudio(LONG) noexcept { return false; }

}  // namespace telo::medialib

// Whether the backend a module was linked with really decodes and encodes, as a whole and
// codec by codec. Each backend answers in a file of its own; MediaLibrary
// (IMediaLibrary::HasCodecs, IMediaCodecs) hands it on.
#pragma once

#include "platform/win.h"

namespace telo::medialib {

bool BackendHasCodecs() noexcept;

// Video codecs by FourCC (the codings of medialib/backend/FourCC.h), sound by wave format
// tag (media/WaveFormatTag.h). False for a backend without codecs.
bool BackendDecodesVideo(LONG fourCC) noexcept;
bool BackendEncodesVideo(LONG fourCC) noexcept;
bool BackendDecodesAudio(LONG formatTag) noexcept;
bool BackendEncodesAudio(LONG formatTag) noexcept;

}  // namespace telo::medialib

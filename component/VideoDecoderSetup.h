// Setting the media library's video codec up to decode the file's video: stopped if it
// runs, told the codec kind, its own format filled from the file, started.
#pragma once

#include "component/ComponentFailure.h"
#include "component/MediaSet.h"
#include "component/StreamSetup.h"

namespace telo::component {

struct VideoDecoderSetup {
  // None when the codec decodes; VideoCodecNotInstalled when it offers no format to fill;
  // VideoFormatUnsupported for any other failure. The media set's video format becomes
  // the codec's own.
  static ComponentError Start(MediaSet& media, const VideoValues& video) noexcept;
};

}  // namespace telo::component

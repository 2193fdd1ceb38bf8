// The media library objects a CFLVFile3 holds for its whole life, its own external codec,
// and the classes it makes its other media objects of. Opening a file replaces the two
// format objects with ones describing the file.
#pragma once

#include "TeloFLVFile3.h"
#include "TeloMedia.h"
#include "component/MediaClasses.h"
#include "platform/Resources.h"

namespace telo::component {

struct MediaSet {
  ComPtr<IVideoCodec> videoCodec;
  ComPtr<IAudioCodec> audioCodec;
  ComPtr<IVideoFormat> videoFormat;
  ComPtr<IAudioFormat> audioFormat;
  ComPtr<ITeloExternalCodec> externalCodec;
  MediaClasses classes;

  // Without a video codec nothing else of the library is worth making; failures leave the
  // objects that could not be made null.
  void Make() noexcept;
  void Release() noexcept;
};

}  // namespace telo::component

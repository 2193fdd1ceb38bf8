// Objects of the media library that the tool makes itself, created through COM by class
// identifier as the component makes them.
#pragma once

#include <cstdint>
#include <string>

#include "TeloMedia.h"
#include "media/MediaClass.h"
#include "platform/Resources.h"
#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/I420Picture.h"

namespace telo::flvtool {

class MediaObjects {
 public:
  template <typename Interface>
  static ComPtr<Interface> Create(REFCLSID clsid, const char* className) {
    ComPtr<Interface> object;
    ClearErrorInfo();
    CheckComCall(MediaClass(clsid).Create(object), (std::string("CoCreateInstance(") + className + ")").c_str());
    return object;
  }

  // An UncompressedVideoFrame holding the picture as I420, its strides set per plane.
  static ComPtr<IMediaData> Picture(const I420Picture& picture, double timeMs, double durationMs);
  // An AudioData object: a WAVEFORMATEX for 16-bit PCM, then the interleaved samples.
  static ComPtr<IMediaData> Sound(const int16_t* samples, size_t count, int sampleRate, int channels, double timeMs);
};

}  // namespace telo::flvtool

#include "component/MediaSet.h"

#include "media/MediaClass.h"

namespace telo::component {

void MediaSet::Make() noexcept {
  videoCodec.reset();
  if (SUCCEEDED(MediaClass(CLSID_VideoCodec).Create(videoCodec))) {
    CoCreateInstance(CLSID_CTeloExternalCodec, nullptr, CLSCTX_INPROC_SERVER, IID_ITeloExternalCodec,
                     externalCodec.put_void());
    MediaClass(CLSID_AudioCodec).Create(audioCodec);
  }
  MediaClass(CLSID_AudioFormat).Create(audioFormat);
  MediaClass(CLSID_VideoFormat).Create(videoFormat);
}

void MediaSet::Release() noexcept {
  audioFormat.reset();
  videoFormat.reset();
  audioCodec.reset();
  videoCodec.reset();
  externalCodec.reset();
}

}  // namespace telo::component

/*
 * Fills and empties the media object set; the two formats are made even when the video codec, on
 * which the other codecs depend, could not be.
 */
#include "component/MediaSet.h"

namespace telo::component {

void MediaSet::Make() noexcept {
  videoCodec.reset();
  if (SUCCEEDED(classes.videoCodec.Create(videoCodec))) {
    // A failure here is ignored, so the audio codec is still tried.
    CoCreateInstance(CLSID_CTeloExternalCodec, nullptr, CLSCTX_INPROC_SERVER, IID_ITeloExternalCodec,
                     externalCodec.put_void());
    classes.audioCodec.Create(audioCodec);
  }
  classes.audioFormat.Create(audioFormat);
  classes.videoFormat.Create(videoFormat);
}

void MediaSet::Release() noexcept {
  audioFormat.reset();
  videoFormat.reset();
  audioCodec.reset();
  videoCodec.reset();
  externalCodec.reset();
  classes.Release();
}

}  // namespace telo::component

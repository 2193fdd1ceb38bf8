// The decoder of a video coding the system cannot decode (H.263, VP6, HEVC...): made all the
// same, so that a host can still open and describe such a file, and refusing every coded
// frame with MediaError_NoCodec. IMediaCodecs::CanDecodeVideo says no for it beforehand.
#pragma once

#include "TeloMedia.h"
#include "medialib/backend/Backend.h"

namespace telo::medialib {

class RefusingVideoDecoder final : public VideoDecoder {
 public:
  HRESULT Decode(const CodedFrame& frame, PictureSink&) override {
    return frame.size > 0 ? static_cast<HRESULT>(MediaError_NoCodec) : S_OK;
  }
  HRESULT Drain(PictureSink&) override { return S_OK; }
};

}  // namespace telo::medialib

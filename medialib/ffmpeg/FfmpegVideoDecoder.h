// Sorenson H.263 and Flash VP6 pictures through libavcodec, one packet per call and one
// thread, so every picture comes out of the packet that carried it.
//
// Pictures come out as kI420 with tightly packed planes (strides: width, then half the width
// rounded up for U and V), whatever padding the decoder's own lines carry. Pixel formats other
// than yuv420p are converted to it.
//
// VP6: the caller has already dropped FLV's one-byte size adjustment. The settings' size
// stands in for it: when it rounds up to the coded macroblock size the decoder crops to it,
// as it crops to the adjustment for ffmpeg's FLV reader; otherwise the full coded size comes
// out.
#pragma once

#include <memory>

#include "medialib/backend/Backend.h"
#include "medialib/ffmpeg/AvOwners.h"

namespace telo::medialib {

class FfmpegVideoDecoder final : public VideoDecoder {
 public:
  // Throws HResultError, E_NOTIMPL for a FourCC or codec kind this backend does not decode;
  // the backend turns it into its HRESULT (MakeCodec).
  explicit FfmpegVideoDecoder(const VideoDecoderSettings& settings);

  HRESULT Decode(const uint8_t* data, size_t size, bool* ready, Picture* picture) override;

 private:
  bool DecodePacket(const uint8_t* data, size_t size);
  void CopyOut(Picture* picture);
  const AVFrame& AsYuv420p();

  av::CodecContextPtr m_context;
  av::PacketPtr m_packet;
  av::FramePtr m_frame;
  av::FramePtr m_converted;  // m_frame in yuv420p when the decoder made another format
  av::SwsPtr m_sws;
};

}  // namespace telo::medialib

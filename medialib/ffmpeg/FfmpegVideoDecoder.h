// Video through libavcodec: Sorenson H.263 and Flash VP6 one picture per packet; H.264
// (AVC1) and HEVC (HVC1) from their decoder configuration record, pictures in presentation
// order as the decoder lets them out, the rest at the end of the stream. One thread, so the
// pictures are those of `ffmpeg -threads 1` whatever the machine.
//
// Pictures come out as kI420 views of the decoder's own planes, cropped as the stream says
// (a 426x240 H.264 stream gives 426x240 pictures); pixel formats other than yuv420p are
// converted to it. Each carries the token of its coded frame, which travels through the
// decoder as the packet's pts.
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

  HRESULT Decode(const CodedFrame& frame, PictureSink& sink) override;
  HRESULT Drain(PictureSink& sink) override;

 private:
  void Open(const AVCodec& codec, const VideoDecoderSettings& settings);
  void ReceiveAll(PictureSink& sink);
  PictureView View();
  const AVFrame& AsYuv420p();

  av::CodecContextPtr m_context;
  av::PacketPtr m_packet;
  av::FramePtr m_frame;
  av::FramePtr m_converted;  // m_frame in yuv420p when the decoder made another format
  av::SwsPtr m_sws;
  bool m_awaitsConfiguration = false;  // H.264 or HEVC made without a record
};

}  // namespace telo::medialib

// Sorenson H.263 (FLV1) pictures through libavcodec at a constant frame rate: one thread,
// no B-frames, so every call that succeeds returns the frame it was handed.
// Key frames: the first, every forced one, and one each key-frame interval counted from the
// last key frame (a forced one restarts the count); never one at a guessed scene change.
#pragma once

#include <cstdint>
#include <memory>

#include "medialib/backend/Backend.h"
#include "medialib/ffmpeg/AvOwners.h"

namespace telo::medialib {

class FfmpegVideoEncoder final : public VideoEncoder {
 public:
  // Throws HResultError; the backend turns it into its HRESULT (MakeCodec).
  explicit FfmpegVideoEncoder(const VideoEncoderSettings& settings);

  HRESULT Encode(const PictureView& picture, bool forceKeyFrame, bool* ready, EncodedFrame* frame) override;

 private:
  void Fill(const PictureView& picture);
  bool EncodeFilled(bool forceKeyFrame, EncodedFrame* frame);

  av::CodecContextPtr m_context;
  av::FramePtr m_frame;  // the encoder's input, refilled for every picture
  av::PacketPtr m_packet;
  int64_t m_nextPts = 0;  // in frames: the time base is one frame
};

}  // namespace telo::medialib

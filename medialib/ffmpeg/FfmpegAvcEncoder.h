// H.264 through libx264 (FFmpeg's wrapper): yuv420p, High profile, the settings' bit rate
// (x264's average bit rate control) and key-frame interval, B-frames as x264's default
// preset places them, no key frame at a guessed scene change, one thread so that the same
// pictures always give the same stream. The parameter sets go into the configuration
// record at creation (global header) and never into the frames, which come out in decode
// order as NAL units behind four-byte lengths, forced key frames as IDR pictures.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "medialib/backend/Backend.h"
#include "medialib/ffmpeg/AvOwners.h"

namespace telo::medialib {

class FfmpegAvcEncoder final : public VideoEncoder {
 public:
  // Throws HResultError; the backend turns it into its HRESULT (MakeCodec).
  explicit FfmpegAvcEncoder(const VideoEncoderSettings& settings);

  HRESULT EncodeFrames(const PictureView& picture, bool forceKeyFrame, int64_t token,
                       std::vector<EncodedFrame>* out) override;
  HRESULT Drain(std::vector<EncodedFrame>* out) override;
  int DecodeDelay() const noexcept override { return m_delay; }
  std::vector<uint8_t> Configuration() const override { return m_configuration; }

 private:
  void Open(const VideoEncoderSettings& settings);
  void Send(const PictureView* picture, bool forceKeyFrame, int64_t token);
  void Receive(std::vector<EncodedFrame>* out);
  EncodedFrame Frame(const AVPacket& packet);

  av::CodecContextPtr m_context;
  av::FramePtr m_frame;  // the encoder's input, refilled for every picture
  av::PacketPtr m_packet;
  std::vector<uint8_t> m_configuration;
  int m_delay = 0;
  int64_t m_nextPts = 0;                // in frames: the time base is one frame
  std::map<int64_t, int64_t> m_tokens;  // by pts, for the pictures the encoder holds
  std::deque<int64_t> m_arrivals;       // the pts of those pictures in arrival order
  bool m_drained = false;
};

}  // namespace telo::medialib

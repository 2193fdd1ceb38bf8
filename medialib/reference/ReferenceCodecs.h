// The reference backend's four codecs (behaviour in ReferenceBackend.h).
#pragma once

#include <cstdint>
#include <vector>

#include "medialib/backend/Backend.h"

namespace telo::medialib {

class ReferenceVideoDecoder final : public VideoDecoder {
 public:
  explicit ReferenceVideoDecoder(const VideoDecoderSettings& settings) : m_settings(settings) {}
  HRESULT Decode(const CodedFrame& frame, PictureSink& sink) override;
  // Holds nothing back, so there is nothing to hand out.
  HRESULT Drain(PictureSink& sink) override;

 private:
  VideoDecoderSettings m_settings;
  Picture m_picture;  // the echo, its block kept from frame to frame
};

// AVC1 and HVC1: echoes under the configuration, held back as deep as it says.
class ReferenceReorderingDecoder final : public VideoDecoder {
 public:
  explicit ReferenceReorderingDecoder(const VideoDecoderSettings& settings);
  HRESULT Decode(const CodedFrame& frame, PictureSink& sink) override;
  HRESULT Drain(PictureSink& sink) override;

 private:
  struct Held {
    double time;
    uint64_t arrival;
    int64_t token;
    Picture picture;
  };
  HRESULT ReleaseFirst(PictureSink& sink);

  VideoDecoderSettings m_settings;
  size_t m_depth = 0;
  std::vector<Held> m_held;
  uint64_t m_arrivals = 0;
};

class ReferenceVideoEncoder final : public VideoEncoder {
 public:
  explicit ReferenceVideoEncoder(const VideoEncoderSettings& settings) : m_settings(settings) {}
  HRESULT Encode(const PictureView& picture, bool forceKeyFrame, bool* ready, EncodedFrame* frame) override;

 private:
  VideoEncoderSettings m_settings;
};

class ReferenceAudioDecoder final : public AudioDecoder {
 public:
  explicit ReferenceAudioDecoder(const AudioDecoderSettings& settings) : m_settings(settings) {}
  HRESULT Decode(const uint8_t* data, size_t size, PcmChunk* pcm) override;
  LONG DataRate() const override;

 private:
  AudioDecoderSettings m_settings;
};

class ReferenceAudioEncoder final : public AudioEncoder {
 public:
  HRESULT Encode(const uint8_t* pcm, size_t size, LONG sampleRate, LONG channels, LONG bitsPerSample,
                 EncodedAudio* out) override;
  // Holds nothing back, so there is nothing to hand out.
  HRESULT Finish(EncodedAudio* out) override;
};

}  // namespace telo::medialib

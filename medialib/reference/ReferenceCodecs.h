// The reference backend's four codecs (behaviour in ReferenceBackend.h).
#pragma once

#include "medialib/backend/Backend.h"

namespace telo::medialib {

class ReferenceVideoDecoder final : public VideoDecoder {
 public:
  explicit ReferenceVideoDecoder(const VideoDecoderSettings& settings) : m_settings(settings) {}
  HRESULT Decode(const uint8_t* data, size_t size, bool* ready, Picture* picture) override;

 private:
  VideoDecoderSettings m_settings;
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

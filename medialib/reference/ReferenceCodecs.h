// The reference backend's codecs (behaviour in ReferenceBackend.h).
#pragma once

#include <cstdint>
#include <optional>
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

// AVC1: the same pictures, let out in pairs as B-frames reorder them.
class ReferenceReorderingEncoder final : public VideoEncoder {
 public:
  explicit ReferenceReorderingEncoder(const VideoEncoderSettings& settings);
  HRESULT EncodeFrames(const PictureView& picture, bool forceKeyFrame, int64_t token,
                       std::vector<EncodedFrame>* out) override;
  HRESULT Drain(std::vector<EncodedFrame>* out) override;
  int DecodeDelay() const noexcept override { return 1; }
  std::vector<uint8_t> Configuration() const override { return m_configuration; }

 private:
  ReferenceVideoEncoder m_planes;
  std::vector<uint8_t> m_configuration;
  std::optional<EncodedFrame> m_held;  // an odd-numbered frame, waiting for the next one
  uint64_t m_pictures = 0;
  bool m_drained = false;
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

// AAC: one ADTS frame for every 1024 sample frames in.
class ReferenceAacEncoder final : public AudioEncoder {
 public:
  // `configuration`: the AudioSpecificConfig of the target rate and channels.
  explicit ReferenceAacEncoder(std::vector<uint8_t> configuration) : m_configuration(std::move(configuration)) {}
  HRESULT Encode(const uint8_t* pcm, size_t size, LONG sampleRate, LONG channels, LONG bitsPerSample,
                 EncodedAudio* out) override;
  HRESULT Finish(EncodedAudio* out) override;
  std::vector<uint8_t> Configuration() const override { return m_configuration; }

 private:
  HRESULT EmitFrame(size_t bytes, EncodedAudio* out);

  std::vector<uint8_t> m_configuration;
  std::vector<uint8_t> m_pending;  // the samples short of a whole frame
  LONG m_rate = 0;                 // the input's, fixed by the first call
  size_t m_frameBytes = 0;         // bytes of one sample frame of the input
  bool m_finished = false;
};

}  // namespace telo::medialib

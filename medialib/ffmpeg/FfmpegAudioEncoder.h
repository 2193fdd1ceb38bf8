// MP3 sound through LAME (FFmpeg's libmp3lame encoder), or AAC LC through FFmpeg's own aac
// encoder (format tag 255). PCM in, buffered to whole encoder frames; each call returns the
// frames the encoder has completed so far (LAME holds back about two frames, the AAC encoder
// one and its priming frame, so the first calls return none) and their playing time. AAC
// frames come out behind ADTS headers for the encoder's AudioSpecificConfig.
//
// The MP3 flags, by index into AudioEncoderSettings::mp3Flags:
//   0  Mp3Flag1  constant bit rate; off: average bit rate around the bit rate (LAME's ABR)
//   1  Mp3Flag2  copyright bit set in every frame header
//   2  Mp3Flag3  joint stereo (LAME chooses mid/side per frame); off: plain left/right
//   3  Mp3Flag4  original bit set in every frame header; off: cleared (a copy)
//   4  Mp3Flag5  private bit set in every frame header
//   5  Mp3Flag6  bit reservoir; off: no frame borrows space from the frames before it
// The header bits are written into each frame as it leaves the encoder; LAME writes no CRC
// that they would break.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "medialib/backend/Backend.h"
#include "medialib/ffmpeg/AvOwners.h"

namespace telo::medialib {

class FfmpegAudioEncoder final : public AudioEncoder {
 public:
  // Throws HResultError; the backend turns it into its HRESULT (MakeCodec).
  explicit FfmpegAudioEncoder(const AudioEncoderSettings& settings);

  // The first call fixes the input's rate, channels and sample size; later calls must match
  // them (E_INVALIDARG otherwise). A rate other than the encoder's is resampled.
  HRESULT Encode(const uint8_t* pcm, size_t size, LONG sampleRate, LONG channels, LONG bitsPerSample,
                 EncodedAudio* out) override;
  // The samples short of a whole frame go out as a short last frame, then the encoder's delay.
  HRESULT Finish(EncodedAudio* out) override;
  std::vector<uint8_t> Configuration() const override { return m_configuration; }
  // The encoder's own word: 1024 for FFmpeg's AAC, LAME's delay for MP3.
  int64_t Priming() const override { return m_context ? m_context->initial_padding : 0; }

 private:
  void OpenEncoder(const AudioEncoderSettings& settings);
  void ConfigureInput(LONG sampleRate, LONG channels, LONG bitsPerSample);
  void Queue(const uint8_t* pcm, int samples);
  void FlushResampler();
  void EncodeLastFrame(int64_t* duration, EncodedAudio* out);
  void EnsureConvertedCapacity(int capacity);
  void EncodeQueued(EncodedAudio* out, int64_t* duration);
  void Drain(EncodedAudio* out, int64_t* duration);
  void MarkHeader(uint8_t* frame, int size) const;
  void AppendPacket(const AVPacket& packet, EncodedAudio* out) const;

  av::CodecContextPtr m_context;
  av::SwrPtr m_swr;           // input PCM to the encoder's sample format
  av::AudioFifoPtr m_fifo;    // converted samples waiting for a whole encoder frame
  av::FramePtr m_converted;   // swr's output block, grown as calls need
  int m_convertedCapacity = 0;
  av::FramePtr m_frame;       // one encoder frame
  av::PacketPtr m_packet;
  std::array<bool, 6> m_flags{};
  bool m_aac = false;
  std::vector<uint8_t> m_configuration;  // AAC: the encoder's AudioSpecificConfig
  LONG m_inRate = 0;
  LONG m_inChannels = 0;
  LONG m_inBits = 0;
  int64_t m_nextPts = 0;  // samples per channel handed to the encoder
  bool m_finished = false;
};

}  // namespace telo::medialib

// MP3 through the system's ACM MP3 driver (l3codeca.acm on Windows and in Wine), opened at
// the first payload from its first frame header's rate and channel mode, to 16-bit PCM.
#pragma once

#include <vector>

#include "medialib/backend/Backend.h"
#include "medialib/windows/MfHeaders.h"
#include "medialib/windows/SoundRate.h"

namespace telo::medialib {

class AcmMp3Decoder final : public AudioDecoder {
 public:
  explicit AcmMp3Decoder(const AudioDecoderSettings& settings);
  ~AcmMp3Decoder() override;
  AcmMp3Decoder(const AcmMp3Decoder&) = delete;
  AcmMp3Decoder& operator=(const AcmMp3Decoder&) = delete;

  // Whether a driver takes MP3 at all; asked once, of a 44.1 kHz stereo stream.
  static bool Available() noexcept;

  HRESULT Decode(const uint8_t* data, size_t size, PcmChunk* pcm) override;
  LONG DataRate() const override { return m_rate.BitsPerSecond(m_sampleRate); }

 private:
  void Open(const uint8_t* data, size_t size);
  void Convert(const uint8_t* data, size_t size, std::vector<uint8_t>* out);

  AudioDecoderSettings m_settings;
  HACMSTREAM m_stream = nullptr;
  LONG m_sampleRate = 0;
  LONG m_channels = 0;
  bool m_started = false;  // the first conversion went
  SoundRate m_rate;
};

}  // namespace telo::medialib

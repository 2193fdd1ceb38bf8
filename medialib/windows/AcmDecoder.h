// Sound through the system's ACM drivers (AcmFormat.h names them), to 16-bit PCM at the
// stream's own rate and channels. MP3's stream opens at the first payload, from its first
// frame header; the others at creation, so that a header the driver refuses fails there.
// What a payload leaves short of a whole block waits for the next one.
#pragma once

#include <optional>
#include <vector>

#include "medialib/backend/Backend.h"
#include "medialib/windows/AcmFormat.h"
#include "medialib/windows/MfHeaders.h"
#include "medialib/windows/SoundRate.h"

namespace telo::medialib {

class AcmDecoder final : public AudioDecoder {
 public:
  // HResultError: E_INVALIDARG for a header the coding cannot have, MediaError_NoCodec when
  // no driver takes it.
  AcmDecoder(AcmCoding coding, const AudioDecoderSettings& settings);
  ~AcmDecoder() override;
  AcmDecoder(const AcmDecoder&) = delete;
  AcmDecoder& operator=(const AcmDecoder&) = delete;

  // Whether a driver takes the coding at all; asked once for each, of a typical stream.
  static bool Available(AcmCoding coding) noexcept;

  HRESULT Decode(const uint8_t* data, size_t size, PcmChunk* pcm) override;
  LONG DataRate() const override { return m_rate.BitsPerSecond(m_sampleRate); }

 private:
  void Open(AcmFormat format);
  void OpenMp3(const uint8_t* data, size_t size);
  void Convert(std::vector<uint8_t>* out);

  AudioDecoderSettings m_settings;
  std::optional<AcmFormat> m_format;
  HACMSTREAM m_stream = nullptr;
  LONG m_sampleRate = 0;
  LONG m_channels = 0;
  std::vector<uint8_t> m_input;  // bytes not yet converted
  bool m_started = false;        // the first conversion went
  SoundRate m_rate;
};

}  // namespace telo::medialib

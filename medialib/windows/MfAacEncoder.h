// AAC LC through a Media Foundation encoder transform (Microsoft's, Windows 7 on; Wine 8 has
// none, and the backend refuses before one would be made). 16-bit PCM in at the settings'
// rate and channels (Microsoft's takes 44.1 and 48 kHz, mono or stereo; the transform's
// refusal of others is raised at creation); raw AAC frames out, each put behind its ADTS
// header for the stream's AudioSpecificConfig, as the codec object hands them on.
//   Bit rate: the transform takes 12000, 16000, 20000 or 24000 bytes a second
//   (MF_MT_AUDIO_AVG_BYTES_PER_SECOND, 96 to 192 kbit/s); the settings' bit rate goes to the
//   nearest. Payload type 0, raw frames.
//   Configuration: the AudioSpecificConfig after the HEAACWAVEINFO fields of the output
//   type's MF_MT_USER_DATA; where the transform gives none, AAC LC's two bytes for the rate
//   and channels, which is what it encodes.
//   Input: 8-bit samples are widened to 16 here; another rate or channel count than the
//   settings' is E_INVALIDARG (nothing resamples here).
//   Priming: 1024 sample frames, the one frame of overlap every AAC LC encoder puts in
//   front. The writer needs it before the first frame comes out, Microsoft documents no
//   figure and the transform's types carry none; not measured (Wine has no such encoder).
#pragma once

#include <optional>
#include <vector>

#include "medialib/backend/Backend.h"
#include "medialib/windows/MfPlatform.h"
#include "medialib/windows/MfTransformPump.h"

namespace telo::medialib {

class MfAacEncoder final : public AudioEncoder {
 public:
  // HResultError: E_INVALIDARG for settings no AAC stream has, the source's and the
  // transform's failures.
  MfAacEncoder(const AudioEncoderSettings& settings, const TransformSource& source);

  HRESULT Encode(const uint8_t* pcm, size_t size, LONG sampleRate, LONG channels, LONG bitsPerSample,
                 EncodedAudio* out) override;
  HRESULT Finish(EncodedAudio* out) override;
  std::vector<uint8_t> Configuration() const override { return m_configuration; }
  int64_t Priming() const override { return kFrameSamples; }

  static constexpr int kFrameSamples = 1024;  // of every AAC LC frame

  // The transform's bytes a second for a bit rate.
  static UINT32 BytesPerSecondFor(LONG bitRate) noexcept;

 private:
  void SetTypes(IMFTransform* transform, const AudioEncoderSettings& settings);
  void ReadConfiguration(IMFTransform* transform, const AudioEncoderSettings& settings);
  void Append(IMFSample* sample, EncodedAudio* out) const;

  LONG m_sampleRate = 0;
  LONG m_channels = 0;
  std::optional<MfTransformPump> m_pump;
  ComPtr<IMFMediaType> m_outputType;
  std::vector<uint8_t> m_configuration;
  int64_t m_samples = 0;  // sample frames handed in, for the input's times
  bool m_finished = false;
};

}  // namespace telo::medialib

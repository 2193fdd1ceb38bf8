/*
 * Passes PCM through unchanged and works out how long it plays; no state is kept between calls, so
 * Finish only clears the output.
 */
#include "medialib/reference/ReferenceCodecs.h"

namespace telo::medialib {

HRESULT ReferenceAudioEncoder::Encode(const uint8_t* pcm, size_t size, LONG sampleRate, LONG channels,
                                      LONG bitsPerSample, EncodedAudio* out) {
  const size_t frameBytes = channels > 0 && bitsPerSample >= 8
                                ? static_cast<size_t>(channels) * static_cast<size_t>(bitsPerSample / 8)
                                : 0;
  if (sampleRate < 1 || frameBytes == 0 || (size > 0 && !pcm)) return E_INVALIDARG;
  out->bytes.assign(pcm, pcm + size);
  // 8820 bytes of 16-bit stereo are 2205 sample frames, which at 44100 Hz last 50 ms.
  out->durationMs = static_cast<double>(size / frameBytes) * 1000.0 / sampleRate;
  return S_OK;
}

HRESULT ReferenceAudioEncoder::Finish(EncodedAudio* out) {
  if (!out) return E_POINTER;
  *out = EncodedAudio{};
  return S_OK;
}

}  // namespace telo::medialib

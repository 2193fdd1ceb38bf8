/*
 * Expands each input byte into one PCM sample frame filled with that byte, in the format the
 * settings give.
 */
#include "medialib/reference/ReferenceCodecs.h"

#include <algorithm>

namespace telo::medialib {

HRESULT ReferenceAudioDecoder::Decode(const uint8_t* data, size_t size, PcmChunk* pcm) {
  if (size > 0 && !data) return E_INVALIDARG;
  pcm->sampleRate = m_settings.sampleRate;
  pcm->channels = m_settings.channels;
  pcm->bitsPerSample = m_settings.bitsPerSample == 8 ? 8 : 16;
  const size_t frameBytes = static_cast<size_t>(pcm->channels) * static_cast<size_t>(pcm->bitsPerSample / 8);
  // Caps the output at 1 GiB by dividing, so that size * frameBytes below cannot overflow; the
  // test of size comes first to avoid dividing by 0.
  if (size > 0 && frameBytes > (size_t{1} << 30) / size) return E_OUTOFMEMORY;
  pcm->bytes.clear();
  pcm->bytes.reserve(size * frameBytes);
  for (size_t i = 0; i < size; ++i) pcm->bytes.insert(pcm->bytes.end(), frameBytes, data[i]);
  return S_OK;
}

LONG ReferenceAudioDecoder::DataRate() const {
  // Widened before multiplying, then capped at the largest LONG.
  const int64_t bits = static_cast<int64_t>(m_settings.averageBytesPerSecond) * 8;
  return static_cast<LONG>(std::min<int64_t>(bits, 0x7FFFFFFF));
}

}  // namespace telo::medialib

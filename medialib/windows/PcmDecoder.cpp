/*
 * Passes wave PCM through by copying whole sample frames into the chunk and labelling them with
 * the configured format. Nothing is carried between calls, so bytes short of a full frame at the
 * end of an input are dropped.
 */
#include "medialib/windows/PcmDecoder.h"

#include <algorithm>

#include "platform/HResult.h"

namespace telo::medialib {

PcmDecoder::PcmDecoder(const AudioDecoderSettings& settings) : m_settings(settings) {
  // These checks also keep the frame size that Decode divides by above 0.
  if ((settings.bitsPerSample != 8 && settings.bitsPerSample != 16) || settings.channels < 1 ||
      settings.sampleRate < 1)
    ThrowHResult(E_INVALIDARG);
}

HRESULT PcmDecoder::Decode(const uint8_t* data, size_t size, PcmChunk* pcm) {
  if (!pcm) return E_POINTER;
  if (size > 0 && !data) return E_INVALIDARG;
  const size_t frameBytes =
      static_cast<size_t>(m_settings.channels) * static_cast<size_t>(m_settings.bitsPerSample / 8);
  try {
    // Rounds down to whole frames: 10 bytes of 16-bit stereo, 4 bytes a frame, give 8.
    pcm->bytes.assign(data, data + size / frameBytes * frameBytes);
  } catch (...) {
    return CurrentExceptionToHResult();
  }
  pcm->sampleRate = m_settings.sampleRate;
  pcm->channels = m_settings.channels;
  pcm->bitsPerSample = m_settings.bitsPerSample;
  return S_OK;
}

LONG PcmDecoder::DataRate() const {
  // Widened first so the product cannot overflow 32 bits before the clamp.
  const int64_t bits = static_cast<int64_t>(m_settings.sampleRate) * m_settings.channels * m_settings.bitsPerSample;
  return static_cast<LONG>(std::min<int64_t>(bits, 0x7FFFFFFF));
}

}  // namespace telo::medialib

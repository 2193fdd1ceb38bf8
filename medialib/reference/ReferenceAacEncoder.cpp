/*
 * Cuts a stream of PCM into blocks of 1024 sample frames and wraps the first bytes of each in an
 * ADTS frame, compressing nothing. Encode queues its input in m_pending and emits for as long as a
 * whole block is there; Finish sends the remainder and closes the encoder to further input. Both
 * go through EmitFrame, which appends to the caller's output and takes what it used off the queue.
 */
#include <algorithm>

#include "format/AdtsFrames.h"
#include "medialib/reference/ReferenceCodecs.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

constexpr size_t kFrameSamples = 1024;  // an AAC frame
constexpr size_t kPayloadBytes = 16;    // of each frame's first samples: its payload

}  // namespace

HRESULT ReferenceAacEncoder::Encode(const uint8_t* pcm, size_t size, LONG sampleRate, LONG channels,
                                    LONG bitsPerSample, EncodedAudio* out) {
  if (!out) return E_POINTER;
  *out = EncodedAudio{};
  const size_t frameBytes = channels > 0 && bitsPerSample >= 8
                                ? static_cast<size_t>(channels) * static_cast<size_t>(bitsPerSample / 8)
                                : 0;
  if (sampleRate < 1 || frameBytes == 0 || (size > 0 && !pcm) || size % frameBytes != 0) return E_INVALIDARG;
  if (m_finished) return E_UNEXPECTED;
  // The first accepted call fixes the input format, because the queue is cut by a single
  // m_frameBytes.
  if (m_rate == 0) {
    m_rate = sampleRate;
    m_frameBytes = frameBytes;
  }
  if (sampleRate != m_rate || frameBytes != m_frameBytes) return E_INVALIDARG;
  if (size > 0) m_pending.insert(m_pending.end(), pcm, pcm + size);
  // 16-bit stereo has 4-byte sample frames, so a block is 4096 bytes: 10000 queued bytes give two
  // frames and leave 1808.
  while (m_pending.size() >= kFrameSamples * m_frameBytes)
    TELO_RETURN_IF_FAILED(EmitFrame(kFrameSamples * m_frameBytes, out));
  return S_OK;
}

// The samples short of a whole frame make a last, short one.
HRESULT ReferenceAacEncoder::Finish(EncodedAudio* out) {
  if (!out) return E_POINTER;
  *out = EncodedAudio{};
  m_finished = true;
  if (m_pending.empty()) return S_OK;
  return EmitFrame(m_pending.size(), out);
}

HRESULT ReferenceAacEncoder::EmitFrame(size_t bytes, EncodedAudio* out) {
  if (!flv::AppendAdtsFrame(m_configuration, m_pending.data(), std::min(bytes, kPayloadBytes), out->bytes))
    return E_UNEXPECTED;
  // Added up, since one Encode call can emit several frames.
  out->durationMs += static_cast<double>(bytes / m_frameBytes) * 1000.0 / m_rate;
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(bytes));
  return S_OK;
}

}  // namespace telo::medialib

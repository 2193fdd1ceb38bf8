/*
 * Turns compressed frames into pictures that echo their bytes. Both decoders build the picture
 * with Echo and hand it to the caller's sink with the frame's token. The plain one does so at once
 * from a reused picture; the reordering one puts the configuration before the payload and queues
 * pictures in m_held, from which ReleaseFirst picks by time.
 */
#include <algorithm>

#include "medialib/backend/PictureLayout.h"
#include "medialib/reference/ReferenceCodecs.h"
#include "platform/HResult.h"

namespace telo::medialib {
namespace {

// Leaves room for the 8 bytes before the payload: the total, at most 0x7FFFFFF8, still fits the
// int stride.
constexpr size_t kMaxEcho = 0x7FFFFFF0;
constexpr size_t kMaxEchoedConfiguration = 255;

void AppendLittleEndian32(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

// The echo without a pixel layout: FourCC, the payload's length, the payload, in one plane.
void Echo(const VideoDecoderSettings& settings, const uint8_t* payload, size_t size, Picture* picture) {
  picture->colorSpace = ColorSpace_None;
  picture->width = settings.width;
  picture->height = settings.height;
  picture->planeCount = 1;
  picture->offsets = {};
  picture->bytes.clear();
  picture->bytes.reserve(8 + size);
  AppendLittleEndian32(&picture->bytes, static_cast<uint32_t>(settings.fourCC));
  AppendLittleEndian32(&picture->bytes, static_cast<uint32_t>(size));
  picture->bytes.insert(picture->bytes.end(), payload, payload + size);
  // Set last, when the length is final: a 3-byte payload gives a stride of 11.
  picture->strides = {static_cast<int>(picture->bytes.size()), 0, 0, 0};
}

}  // namespace

HRESULT ReferenceVideoDecoder::Decode(const CodedFrame& frame, PictureSink& sink) {
  if (frame.size == 0) return S_OK;
  if (!frame.data || frame.size > kMaxEcho) return E_INVALIDARG;
  Echo(m_settings, frame.data, frame.size, &m_picture);
  // The view refers to m_picture, which the next Decode overwrites.
  return sink.Take(ViewOf(m_picture), frame.token);
}

HRESULT ReferenceVideoDecoder::Drain(PictureSink&) { return S_OK; }

ReferenceReorderingDecoder::ReferenceReorderingDecoder(const VideoDecoderSettings& settings)
    : m_settings(settings), m_depth(settings.configuration.empty() ? 0 : settings.configuration[0] % 4) {}

HRESULT ReferenceReorderingDecoder::Decode(const CodedFrame& frame, PictureSink& sink) {
  const std::vector<uint8_t>& configuration = m_settings.configuration;
  if (configuration.empty()) return MediaError_NotConfigured;
  if (frame.size == 0) return S_OK;
  const size_t echoed = std::min(configuration.size(), kMaxEchoedConfiguration);
  // Subtracting on the limit's side keeps the sum from wrapping; echoed is at most 255, so the
  // right side stays positive.
  if (!frame.data || frame.size > kMaxEcho - 1 - echoed) return E_INVALIDARG;
  std::vector<uint8_t> payload;
  payload.reserve(1 + echoed + frame.size);
  payload.push_back(static_cast<uint8_t>(echoed));
  payload.insert(payload.end(), configuration.begin(), configuration.begin() + static_cast<std::ptrdiff_t>(echoed));
  payload.insert(payload.end(), frame.data, frame.data + frame.size);
  Held held{frame.time, m_arrivals++, frame.token, Picture{}};
  Echo(m_settings, payload.data(), payload.size(), &held.picture);
  // Queued before anything is released, so the new picture may itself be the next out. With a
  // depth of 1, times 0, 40, 20 release nothing, then 0, then 20; Drain gives 40.
  m_held.push_back(std::move(held));
  while (m_held.size() > m_depth) TELO_RETURN_IF_FAILED(ReleaseFirst(sink));
  return S_OK;
}

// Stops at the first error from the sink; the pictures not yet tried stay held.
HRESULT ReferenceReorderingDecoder::Drain(PictureSink& sink) {
  while (!m_held.empty()) TELO_RETURN_IF_FAILED(ReleaseFirst(sink));
  return S_OK;
}

// The earliest picture held, the first handed in among equal times.
HRESULT ReferenceReorderingDecoder::ReleaseFirst(PictureSink& sink) {
  const auto first = std::min_element(m_held.begin(), m_held.end(), [](const Held& a, const Held& b) {
    return a.time < b.time || (a.time == b.time && a.arrival < b.arrival);
  });
  // Taken off the queue before the sink sees it, so a failing Take does not bring it out twice;
  // the local keeps its bytes alive during the call.
  const Held released = std::move(*first);
  m_held.erase(first);
  return sink.Take(ViewOf(released.picture), released.token);
}

}  // namespace telo::medialib

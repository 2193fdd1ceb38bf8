/*
 * Encodes each picture through a ReferenceVideoEncoder and lets the frames out in pairs, the later
 * one first. m_held carries at most one frame between calls; Drain hands it out and ends the
 * intake of pictures.
 */
#include "medialib/reference/ReferenceAvcRecord.h"
#include "medialib/reference/ReferenceCodecs.h"
#include "platform/HResult.h"

namespace telo::medialib {

ReferenceReorderingEncoder::ReferenceReorderingEncoder(const VideoEncoderSettings& settings)
    : m_planes(settings), m_configuration(ReferenceAvcRecord(settings.width, settings.height)) {}

// Picture 0 goes out at once; picture 2k-1 waits for picture 2k, which goes out before it.
HRESULT ReferenceReorderingEncoder::EncodeFrames(const PictureView& picture, bool forceKeyFrame, int64_t token,
                                                 std::vector<EncodedFrame>* out) {
  if (!out) return E_POINTER;
  if (m_drained) return E_UNEXPECTED;
  EncodedFrame frame;
  bool ready = false;
  // A refused picture returns before m_pictures counts it, so it does not shift the pairing.
  TELO_RETURN_IF_FAILED(m_planes.Encode(picture, forceKeyFrame, &ready, &frame));
  frame.token = token;
  const uint64_t index = m_pictures++;
  // Pictures 0 1 2 3 4 come out as 0 2 1 4 3.
  if (index % 2 == 1) {
    m_held = std::move(frame);
    return S_OK;
  }
  out->push_back(std::move(frame));
  if (m_held) out->push_back(std::move(*m_held));
  // A moved-from optional still counts as full; without the reset the frame would go out again.
  m_held.reset();
  return S_OK;
}

HRESULT ReferenceReorderingEncoder::Drain(std::vector<EncodedFrame>* out) {
  if (!out) return E_POINTER;
  m_drained = true;
  if (m_held) out->push_back(std::move(*m_held));
  m_held.reset();
  return S_OK;
}

}  // namespace telo::medialib

/*
 * Calls ReadVideo until a picture arrives, counting failed frames on the way, and fills in the
 * picture's time and duration before handing it on.
 */
#include "tools/flvtool/VideoReader.h"

#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/Interrupt.h"

namespace telo::flvtool {

bool VideoReader::Next(DeliveredPicture& picture) {
  for (;;) {
    Interrupt::Check("while reading pictures");
    const double before = m_component.VideoTime();
    // A frame that starts exactly at m_toMs is left unread.
    if (before >= m_toMs) return false;
    ComPtr<IMediaData> frame = m_component.ReadVideo();
    if (frame) {
      picture.frame = std::move(frame);
      CheckComCall(picture.frame->get_TimeStamp(&picture.timeMs), "IMediaData::get_TimeStamp");
      CheckComCall(picture.frame->get_Duration(&picture.durationMs), "IMediaData::get_Duration");
      ++m_delivered;
      return true;
    }
    if (m_component.VideoTime() == before) return false;
    ++m_undecodable;
  }
}

}  // namespace telo::flvtool

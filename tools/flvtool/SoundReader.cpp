#include "tools/flvtool/SoundReader.h"

#include <algorithm>

#include "tools/flvtool/Interrupt.h"

namespace telo::flvtool {

bool SoundReader::Next(ComPtr<IMediaData>& object, DeliveredSound& sound) {
  if (m_ended) return false;
  Interrupt::Check("while reading sound");
  // Requests shorter than a millisecond would ask for a whole tag instead.
  const double want = std::min(kPieceMs, m_toMs - m_component.AudioTime());
  if (want >= 1.0) object = m_component.ReadAudio(want);
  if (want < 1.0 || !object) {
    m_ended = true;
    return false;
  }
  sound = DeliveredSound::Of(object.get());
  m_pcmBytes += sound.pcmBytes;
  return true;
}

}  // namespace telo::flvtool

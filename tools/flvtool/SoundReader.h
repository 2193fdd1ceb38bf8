// Reads the sound of an open file with ReadAudio in short pieces, from the current audio
// position up to a time or the end. Ctrl-C stops it before the next piece.
#pragma once

#include <limits>

#include "tools/flvtool/DeliveredSound.h"
#include "tools/flvtool/FlvComponent.h"

namespace telo::flvtool {

class SoundReader {
 public:
  static constexpr double kPieceMs = 100.0;

  explicit SoundReader(FlvComponent& component, double toMs = std::numeric_limits<double>::infinity())
      : m_component(component), m_toMs(toMs) {}
  // False at the end, or at toMs. `object` keeps the delivered buffer alive.
  bool Next(ComPtr<IMediaData>& object, DeliveredSound& sound);
  // Where the sound read so far ends.
  double EndMs() const { return m_component.AudioTime(); }
  uint64_t PcmBytes() const noexcept { return m_pcmBytes; }

 private:
  FlvComponent& m_component;
  double m_toMs;
  uint64_t m_pcmBytes = 0;
  bool m_ended = false;
};

}  // namespace telo::flvtool

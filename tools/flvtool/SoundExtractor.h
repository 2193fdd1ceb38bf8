// Reads the sound of an open file with ReadAudio, from the current audio position up to a
// time or the end, optionally into a WAV file.
#pragma once

#include <limits>

#include "tools/flvtool/FlvComponent.h"
#include "tools/flvtool/WavWriter.h"

namespace telo::flvtool {

struct SoundReport {
  int deliveries = 0;
  uint64_t pcmBytes = 0;
  double endMs = 0.0;  // the end of the last delivery
};

class SoundExtractor {
 public:
  static constexpr double kChunkMs = 100.0;
  static SoundReport Run(FlvComponent& component, WavWriter* wav,
                         double toMs = std::numeric_limits<double>::infinity());
};

}  // namespace telo::flvtool

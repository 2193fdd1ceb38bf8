// What a decode of a file's stretch should deliver and what it did, and the verdict: a
// stream the file has that delivers nothing, and pictures that fail, are problems.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/flvtool/FlvComponent.h"

namespace telo::flvtool {

struct DecodeTally {
  bool hasVideo = false;
  bool hasAudio = false;
  double fromMs = 0.0;
  double videoEndMs = 0.0;  // where the stretch ends in each stream
  double soundEndMsWanted = 0.0;
  int64_t expectedPictures = 0;  // 0: unknown

  int pictures = 0;
  int undecodable = 0;
  uint64_t pcmBytes = 0;
  double soundEndMs = 0.0;

  // The streams of the open file, the stretch [fromMs, toMs) of them.
  static DecodeTally For(const FlvComponent& component, double fromMs, double toMs);
  // How far both streams together have come, 0 to 1.
  double Fraction(double videoMs, double soundMs) const;
  // One line per problem, empty when all is well.
  std::vector<std::string> Problems() const;
};

}  // namespace telo::flvtool

// Feeds pictures and sound to an FlvEncoder in time order, so that the tags the component
// appends progress in time. Ctrl-C stops it between two frames, leaving the file to be
// closed as it stands.
#pragma once

#include <cstdint>

#include "tools/flvtool/FlvEncoder.h"
#include "tools/flvtool/MediaInput.h"

namespace telo::flvtool {

struct EncodeReport {
  int64_t pictures = 0;
  int64_t soundBlocks = 0;
  double videoEndMs = 0.0;  // the time of the last picture handed over
  double soundEndMs = 0.0;  // the time of the last sound block handed over
  bool interrupted = false;
};

class EncodeLoop {
 public:
  // Either source may be null; both may be the same input. lengthMs: what the progress
  // bar counts to (0: unknown).
  static EncodeReport Run(MediaInput* video, MediaInput* audio, FlvEncoder& encoder, double lengthMs);
};

}  // namespace telo::flvtool

// A sound object the component delivers, split into its wave format header
// (WAVEFORMATEX, or WAVEFORMATEXTENSIBLE for more than two channels) and its PCM bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "TeloMedia.h"

namespace telo::flvtool {

struct DeliveredSound {
  std::vector<uint8_t> format;
  const uint8_t* pcm = nullptr;  // inside the object's buffer
  size_t pcmBytes = 0;
  double timeMs = 0.0;
  double durationMs = 0.0;

  // Throws ToolError (component error) for a buffer shorter than its header.
  static DeliveredSound Of(IMediaData* sound);
};

}  // namespace telo::flvtool

// Pulls decoded pictures out of an open file with ReadVideo. ReadVideo answers null both at
// the end and for a frame the codec could not decode; only in the second case has the
// video time moved on, which is how the two are told apart. The video time is where the
// next frame starts, so a reader with an end stops before reading past it. Ctrl-C stops it
// before the next frame (an interrupted error).
#pragma once

#include <limits>

#include "tools/flvtool/FlvComponent.h"

namespace telo::flvtool {

struct DeliveredPicture {
  ComPtr<IMediaData> frame;
  double timeMs = 0.0;
  double durationMs = 0.0;
};

class VideoReader {
 public:
  explicit VideoReader(FlvComponent& component, double toMs = std::numeric_limits<double>::infinity())
      : m_component(component), m_toMs(toMs) {}
  // False at the end of the video stream, or at toMs.
  bool Next(DeliveredPicture& picture);
  int Delivered() const noexcept { return m_delivered; }
  int Undecodable() const noexcept { return m_undecodable; }

 private:
  FlvComponent& m_component;
  double m_toMs;
  int m_delivered = 0;
  int m_undecodable = 0;
};

}  // namespace telo::flvtool

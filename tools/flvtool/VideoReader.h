// Pulls decoded pictures out of an open file with ReadVideo. ReadVideo answers null both at
// the end and for a frame the codec could not decode; only in the second case has the
// video time moved on, which is how the two are told apart. Ctrl-C stops it before the
// next frame (an interrupted error).
#pragma once

#include "tools/flvtool/FlvComponent.h"

namespace telo::flvtool {

struct DeliveredPicture {
  ComPtr<IMediaData> frame;
  double timeMs = 0.0;
  double durationMs = 0.0;
};

class VideoReader {
 public:
  explicit VideoReader(FlvComponent& component) : m_component(component) {}
  // False at the end of the video stream.
  bool Next(DeliveredPicture& picture);
  int Delivered() const noexcept { return m_delivered; }
  int Undecodable() const noexcept { return m_undecodable; }

 private:
  FlvComponent& m_component;
  int m_delivered = 0;
  int m_undecodable = 0;
};

}  // namespace telo::flvtool

// Reading the video of an open file, whatever the codec family: the next picture, skipping,
// seeking, and where reading stands.
#pragma once

#include "TeloMedia.h"
#include "platform/Resources.h"

namespace telo::component {

class VideoStream {
 public:
  virtual ~VideoStream() = default;

  // The next picture; null at the end, while video is switched off, and for a frame that
  // does not decode (time goes on).
  virtual ComPtr<IMediaData> Read() = 0;
  // Decodes and drops the pictures that end by CurrentTime() + ms.
  virtual void Skip(double ms) = 0;
  // The next read delivers the picture on screen at `time`.
  virtual void Seek(double time) = 0;
  virtual double CurrentTime() const noexcept = 0;
};

}  // namespace telo::component

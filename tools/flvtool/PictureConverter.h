// Brings the pictures the component delivers into one known layout: the media library's
// own VideoFrameTransform converts each to packed I420 at the size the file declares. A
// picture already in that layout passes through byte for byte.
#pragma once

#include "TeloMedia.h"
#include "platform/Resources.h"
#include "tools/flvtool/I420Picture.h"

namespace telo::flvtool {

class PictureConverter {
 public:
  PictureConverter(int width, int height);
  I420Picture ToI420(IMediaData* frame) const;

 private:
  int m_width;
  int m_height;
  ComPtr<IVideoFrameTransform> m_transform;
};

}  // namespace telo::flvtool

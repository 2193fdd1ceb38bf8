// The picture layout a video decoder transform hands out, chosen among the types it offers,
// and its pictures copied out as the library's I420 at the stream's picture size: planar
// I420 (IYUV) as it is, NV12's interleaved chroma split, rows beyond the picture (the coded
// size, the buffer's pitch) left out.
#pragma once

#include <vector>

#include "medialib/backend/Backend.h"
#include "medialib/windows/MfHeaders.h"

namespace telo::medialib {

class MfVideoOutput {
 public:
  // `preference`: output subtypes, the first the transform offers is taken (I420, IYUV or
  // NV12). `width` x `height`: the picture size the stream says, 0 for the transform's.
  MfVideoOutput(std::vector<GUID> preference, int width, int height);

  // Sets the output type; MF_E_INVALIDMEDIATYPE (HResultError) when none is offered.
  void Negotiate(IMFTransform* transform);
  // One output sample as a tight I420 picture.
  void Copy(IMFSample* sample, Picture* picture) const;

 private:
  struct Layout {
    GUID subtype{};
    int codedWidth = 0;
    int codedHeight = 0;
    int pitch = 0;
    int left = 0;  // the picture's place in the coded one
    int top = 0;
    int width = 0;
    int height = 0;
  };

  static Layout LayoutOf(IMFMediaType* type, const GUID& subtype, int width, int height);

  std::vector<GUID> m_preference;
  int m_width;
  int m_height;
  Layout m_layout;
};

}  // namespace telo::medialib

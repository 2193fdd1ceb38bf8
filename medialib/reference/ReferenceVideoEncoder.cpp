/*
 * Packs the planes of an I420 picture into one frame without row padding, each call by itself.
 */
#include "medialib/backend/PictureLayout.h"
#include "medialib/reference/ReferenceCodecs.h"

namespace telo::medialib {

HRESULT ReferenceVideoEncoder::Encode(const PictureView& picture, bool forceKeyFrame, bool* ready,
                                      EncodedFrame* frame) {
  *ready = false;
  PictureShape shape;
  // A picture of another size than the settings' is refused before the frame's bytes are touched.
  if (picture.colorSpace != ColorSpace_I420 || picture.width != m_settings.width ||
      picture.height != m_settings.height || !ShapeOf(picture.colorSpace, picture.width, picture.height, &shape))
    return E_INVALIDARG;
  frame->bytes.clear();
  for (int i = 0; i < shape.planeCount; ++i) {
    const PlaneShape& plane = shape.planes[i];
    for (int row = 0; row < plane.rows; ++row) {
      // Steps by the stride but copies only rowBytes: a 6-byte row with a stride of 8 loses its 2
      // bytes of padding.
      const uint8_t* start = picture.planes[i] + static_cast<size_t>(row) * static_cast<size_t>(picture.strides[i]);
      frame->bytes.insert(frame->bytes.end(), start, start + plane.rowBytes);
    }
  }
  frame->keyFrame = forceKeyFrame;
  *ready = true;
  return S_OK;
}

}  // namespace telo::medialib

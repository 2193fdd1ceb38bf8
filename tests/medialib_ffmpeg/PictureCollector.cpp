/*
 * Copies each picture a decoder delivers into tight I420 storage of its own and keeps it with its
 * token, so tests can look at it after the decode call.
 */
#include "medialib_ffmpeg/PictureCollector.h"

#include <cstring>

#include "medialib/backend/PictureLayout.h"

namespace telo::test {

HRESULT PictureCollector::Take(const medialib::PictureView& view, int64_t token) {
  CollectedPicture collected{token, {}};
  medialib::PictureShape shape;
  if (view.colorSpace != ColorSpace_I420 || !medialib::MakeTightPicture(view.colorSpace, view.width, view.height,
                                                                        &collected.picture) ||
      !medialib::ShapeOf(view.colorSpace, view.width, view.height, &shape))
    return E_INVALIDARG;
  medialib::Picture& picture = collected.picture;
  for (int plane = 0; plane < shape.planeCount; ++plane) {
    const medialib::PlaneShape& rows = shape.planes[plane];
    // With a shorter stride, copying rowBytes would run into the following row.
    if (view.strides[plane] < rows.rowBytes) return E_INVALIDARG;
    // Copied row by row because the view's stride may be wider than the tight one.
    for (int y = 0; y < rows.rows; ++y)
      std::memcpy(picture.bytes.data() + picture.offsets[plane] + static_cast<size_t>(y) * picture.strides[plane],
                  view.planes[plane] + static_cast<size_t>(y) * view.strides[plane], rows.rowBytes);
  }
  // Reached only after every plane is copied, so a refused picture leaves the list as it was.
  pictures.push_back(std::move(collected));
  return S_OK;
}

HRESULT DecodeOne(medialib::VideoDecoder& decoder, const uint8_t* data, size_t size, PictureCollector* out) {
  return decoder.Decode(medialib::CodedFrame{data, size, 0, false, 0.0}, *out);
}

}  // namespace telo::test

/*
 * Converts a picture to another colour code, size or both, and copies it where neither pixel
 * format nor size changes. Convert validates the input, lays out the output and has the two
 * Describe overloads list the planes of each side top row first. Copy and Scale work on those
 * lists, so neither has to care that RGB is stored bottom row first. Scale alone touches state
 * that outlives the call, the cached swscale context, and takes the lock for it.
 */
#include "medialib/ffmpeg/PictureConverter.h"

#include <cstdlib>
#include <cstring>

#include "medialib/ffmpeg/AvResult.h"
#include "medialib/ffmpeg/PictureLayout.h"

namespace telo::medialib {
namespace {

// ColorSpace_DibRows changes the row padding, not the pixel format, so two RGB codes that differ
// only in that flag compare equal in Convert and are copied.
AVPixelFormat PixelFormat(LONG colorSpace) {
  if (colorSpace == ColorSpace_I420) return AV_PIX_FMT_YUV420P;
  switch (RgbPixelBytes(colorSpace)) {
    case 3: return AV_PIX_FMT_BGR24;
    case 4: return AV_PIX_FMT_BGR0;
    default: return AV_PIX_FMT_NONE;
  }
}

bool SizeInRange(int width, int height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

// Bytes of picture data in each row of each plane.
std::array<int, 4> RowBytes(LONG colorSpace, int width) {
  if (colorSpace == ColorSpace_I420) return {width, ChromaSide(width), ChromaSide(width), 0};
  return {RgbPixelBytes(colorSpace) * width, 0, 0, 0};
}

int PlaneHeight(int plane, int height) { return plane == 0 ? height : ChromaSide(height); }

}  // namespace

HRESULT PictureConverter::Convert(const PictureView& input, const ConversionTarget& target, Picture* output) noexcept {
  if (!output) return E_POINTER;
  Planes from;
  if (!SizeInRange(input.width, input.height) || !Describe(input, &from)) return E_INVALIDARG;
  // Each zero side is filled in by itself, without keeping proportions: a 640x480 input with a
  // 320x0 target becomes 320x480.
  const int width = target.width == 0 ? input.width : target.width;
  const int height = target.height == 0 ? input.height : target.height;
  if (!SizeInRange(width, height) || PixelFormat(target.colorSpace) == AV_PIX_FMT_NONE) return E_INVALIDARG;
  try {
    // The result can be ignored, since the format check above has refused the codes for which
    // LayOut returns false. Describe must come after it, as it takes pointers into bytes that
    // LayOut may reallocate.
    LayOut(target.colorSpace, width, height, output);
    const OutPlanes to = Describe(output);
    if (PixelFormat(input.colorSpace) == PixelFormat(target.colorSpace) && width == input.width &&
        height == input.height)
      Copy(input, from, to);
    else
      Scale(input, from, output, to);
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

bool PictureConverter::Describe(const PictureView& input, Planes* planes) {
  const AVPixelFormat format = PixelFormat(input.colorSpace);
  if (format == AV_PIX_FMT_NONE) return false;
  const int count = format == AV_PIX_FMT_YUV420P ? 3 : 1;
  if (input.planeCount != count) return false;
  const std::array<int, 4> rowBytes = RowBytes(input.colorSpace, input.width);
  for (int plane = 0; plane < count; ++plane) {
    int stride = input.strides[plane];
    // For a BGR24 picture 5 pixels wide, zero stands for 15 bytes, or 16 under the flag.
    if (stride == 0) stride = count == 3 ? rowBytes[plane] : RgbRowBytes(input.colorSpace, input.width);
    // Measured against the pixel data without padding, so an RGB row that lacks the flag's padding
    // is accepted if its stride says so.
    if (!input.planes[plane] || std::abs(stride) < rowBytes[plane]) return false;
    planes->rows[plane] = input.planes[plane];
    planes->strides[plane] = stride;
  }
  // Starts at the last stored row and walks back: with 4 rows of stride 16, the top row begins at
  // byte 48 and the stride becomes -16.
  if (count == 1) {
    planes->rows[0] += static_cast<ptrdiff_t>(input.height - 1) * planes->strides[0];
    planes->strides[0] = -planes->strides[0];
  }
  return true;
}

PictureConverter::OutPlanes PictureConverter::Describe(Picture* output) {
  OutPlanes planes;
  for (int plane = 0; plane < output->planeCount; ++plane) {
    planes.rows[plane] = output->bytes.data() + output->offsets[plane];
    planes.strides[plane] = output->strides[plane];
  }
  // Turned the same way as the input, so RGB to RGB stays bottom row first and a conversion to or
  // from I420 comes out upright.
  if (output->planeCount == 1) {
    planes.rows[0] += static_cast<ptrdiff_t>(output->height - 1) * planes.strides[0];
    planes.strides[0] = -planes.strides[0];
  }
  return planes;
}

// Copies only the pixel bytes of a row; padding in the output keeps the zeros that LayOut wrote.
void PictureConverter::Copy(const PictureView& input, const Planes& from, const OutPlanes& to) {
  const std::array<int, 4> rowBytes = RowBytes(input.colorSpace, input.width);
  for (int plane = 0; plane < input.planeCount; ++plane)
    for (int y = 0; y < PlaneHeight(plane, input.height); ++y)
      std::memcpy(to.rows[plane] + static_cast<ptrdiff_t>(y) * to.strides[plane],
                  from.rows[plane] + static_cast<ptrdiff_t>(y) * from.strides[plane], rowBytes[plane]);
}

void PictureConverter::Scale(const PictureView& input, const Planes& from, Picture* output, const OutPlanes& to) {
  // Held through sws_scale too, as another thread could otherwise replace and free the context in
  // mid-conversion.
  const std::lock_guard<std::mutex> hold(m_lock);
  // Hands back the same context while the sizes and formats stay; frees it when they change.
  m_sws.reset(sws_getCachedContext(m_sws.release(), input.width, input.height, PixelFormat(input.colorSpace),
                                   output->width, output->height, PixelFormat(output->colorSpace), SWS_BICUBIC, nullptr,
                                   nullptr, nullptr));
  if (!m_sws) ThrowHResult(E_FAIL);
  av::Check(sws_scale(m_sws.get(), from.rows.data(), from.strides.data(), 0, input.height, to.rows.data(),
                      to.strides.data()));
}

}  // namespace telo::medialib

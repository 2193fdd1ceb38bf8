/*
 * Converts media library pictures to packed I420 of one fixed size. The constructor sets the
 * target format on a transform once, and each ToI420 call runs a frame through it, checks the size
 * of the result and copies it into a picture of its own.
 */
#include "tools/flvtool/PictureConverter.h"

#include <cstring>

#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/MediaBuffer.h"
#include "tools/flvtool/MediaObjects.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {

PictureConverter::PictureConverter(int width, int height) : m_width(width), m_height(height) {
  // Tested before any COM object is created; a size of zero bytes means the dimensions cannot be
  // used.
  if (I420Picture::PackedSize(width, height) == 0)
    throw ToolError(ExitCode::kComponent, "the file declares no usable picture size");
  m_transform = MediaObjects::Create<IVideoFrameTransform>(CLSID_VideoFrameTransform, "VideoFrameTransform");
  auto target = MediaObjects::Create<IVideoFormat>(CLSID_VideoFormat, "VideoFormat");
  CheckComCall(target->put_ColorSpace(ColorSpace_I420), "IVideoFormat::put_ColorSpace");
  CheckComCall(target->put_Width(width), "IVideoFormat::put_Width");
  CheckComCall(target->put_Height(height), "IVideoFormat::put_Height");
  ClearErrorInfo();
  CheckComCall(m_transform->put_TargetFormat(target.get()), "IVideoFrameTransform::put_TargetFormat");
}

I420Picture PictureConverter::ToI420(IMediaData* frame) const {
  ComPtr<IUnknown> converted;
  ClearErrorInfo();
  const HRESULT hr = m_transform->Transform(frame, converted.put());
  // Handled ahead of CheckComCall to give this one result a message that names the likely cause.
  // Other failures take the general path below.
  if (hr == E_INVALIDARG) {
    // The reference media library, for one, delivers pictures without any pixel layout.
    throw ToolError(ExitCode::kComponent,
                    "IVideoFrameTransform::Transform: the media library delivered a picture without a pixel layout "
                    "it can convert (HRESULT " +
                        HexResult(hr) + ")",
                    hr);
  }
  CheckComCall(hr, "IVideoFrameTransform::Transform");
  // Transform hands back a bare IUnknown; the bytes are reached through IMediaData.
  ComPtr<IMediaData> data;
  CheckComCall(converted.QueryTo(data), "IVideoFrameTransform::Transform");
  const MediaBuffer buffer = MediaBuffer::Of(data.get());
  I420Picture picture(m_width, m_height);
  // The sizes must match exactly: a larger buffer would run past the picture in the memcpy, a
  // smaller one would leave part of it unfilled. Packed I420 at 320x240 takes 76800 bytes of luma
  // and twice 19200 of chroma, 115200 in all.
  if (buffer.size != picture.Bytes().size()) {
    throw ToolError(ExitCode::kComponent, "a converted picture holds " + std::to_string(buffer.size) +
                                              " bytes, not the " + std::to_string(picture.Bytes().size()) +
                                              " of packed I420 at " + std::to_string(m_width) + "x" +
                                              std::to_string(m_height));
  }
  std::memcpy(picture.Bytes().data(), buffer.data, buffer.size);
  return picture;
}

}  // namespace telo::flvtool

#include "medialib/FramePictures.h"

#include <algorithm>
#include <cstring>

#include "medialib/MediaLib.h"
#include "medialib/backend/PictureLayout.h"

namespace telo::medialib {
namespace {

struct NewFrame {
  ComPtr<IUncompressedVideoFrame> frame;
  UncompressedFrameFields* fields = nullptr;
  BYTE* buffer = nullptr;
};

// A new frame with a zeroed buffer of `size` bytes.
HRESULT MakeFrame(size_t size, NewFrame* made) noexcept {
  if (size > 0x7FFFFFFF) return E_OUTOFMEMORY;
  TELO_RETURN_IF_FAILED(CreateUncompressedVideoFrame(IID_IUncompressedVideoFrame, made->frame.put_void()));
  ObjectState state;
  TELO_RETURN_IF_FAILED(GetObjectState(made->frame.get(), &state));
  made->fields = state.uncompressed;
  TELO_RETURN_IF_FAILED(made->frame->AllocateBuffer(static_cast<LONG>(size)));
  return made->frame->get_Buffer(&made->buffer);
}

HRESULT HandOut(NewFrame& made, IMediaData* timing, IUnknown** output) noexcept {
  if (timing) {
    ComPtr<IMediaData> data;
    TELO_RETURN_IF_FAILED(made.frame.QueryTo(data));
    TELO_RETURN_IF_FAILED(CopyTiming(timing, data.get()));
  }
  return made.frame->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(output));
}

// Bytes of every plane at its stride; false when a plane does not fit `available`.
bool PlaneBytes(const PictureShape& shape, const std::array<int, 4>& strides, size_t available, size_t* total) {
  *total = 0;
  for (int i = 0; i < shape.planeCount; ++i) {
    const size_t plane = static_cast<size_t>(strides[i]) * static_cast<size_t>(shape.planes[i].rows);
    if (plane > available - *total) return false;
    *total += plane;
  }
  return true;
}

}  // namespace

HRESULT ViewFrame(IUnknown* input, FrameView* view) noexcept {
  *view = FrameView{};
  if (!input) return E_POINTER;
  ObjectState state;
  TELO_RETURN_IF_FAILED(GetObjectState(input, &state));
  if (!state.uncompressed) return E_NOINTERFACE;
  const UncompressedFrameFields& fields = *state.uncompressed;
  PictureShape shape;
  if (!ShapeOf(fields.colorSpace, fields.width, fields.height, &shape)) return E_INVALIDARG;
  DataBuffer frame;
  TELO_RETURN_IF_FAILED(ReadDataBuffer(input, &frame));
  PictureView& picture = view->picture;
  for (int i = 0; i < shape.planeCount; ++i) {
    if (fields.strides[i] < 0) return E_INVALIDARG;
    picture.strides[i] = std::max<int>(fields.strides[i], shape.planes[i].minStride);
  }
  size_t total = 0;
  if (!PlaneBytes(shape, picture.strides, frame.size, &total)) return E_INVALIDARG;
  picture.colorSpace = fields.colorSpace;
  picture.width = fields.width;
  picture.height = fields.height;
  picture.planeCount = shape.planeCount;
  size_t offset = 0;
  for (int i = 0; i < shape.planeCount; ++i) {
    picture.planes[i] = frame.bytes + offset;
    offset += static_cast<size_t>(picture.strides[i]) * static_cast<size_t>(shape.planes[i].rows);
  }
  view->frame = std::move(frame.data);
  return S_OK;
}

HRESULT FrameFromPicture(const Picture& picture, IMediaData* timing, IUnknown** output) noexcept {
  *output = nullptr;
  PictureShape shape;
  const bool laidOut = ShapeOf(picture.colorSpace, picture.width, picture.height, &shape);
  if (!laidOut) shape.planeCount = 0;
  for (int i = 0; i < shape.planeCount; ++i) {
    if (picture.strides[i] < shape.planes[i].minStride) return E_UNEXPECTED;
  }
  size_t total = picture.bytes.size();
  if (laidOut && !PlaneBytes(shape, picture.strides, ~size_t{0}, &total)) return E_UNEXPECTED;
  NewFrame made;
  TELO_RETURN_IF_FAILED(MakeFrame(total, &made));
  size_t at = 0;
  for (int i = 0; i < shape.planeCount; ++i) {
    const size_t plane = static_cast<size_t>(picture.strides[i]) * static_cast<size_t>(shape.planes[i].rows);
    if (picture.offsets[i] > picture.bytes.size() || plane > picture.bytes.size() - picture.offsets[i])
      return E_UNEXPECTED;
    std::memcpy(made.buffer + at, picture.bytes.data() + picture.offsets[i], plane);
    at += plane;
  }
  if (!laidOut && total > 0) std::memcpy(made.buffer, picture.bytes.data(), total);
  UncompressedFrameFields& fields = *made.fields;
  for (int i = 0; i < picture.planeCount && i < kMaxPlanes; ++i) fields.strides[i] = picture.strides[i];
  fields.colorSpace = picture.colorSpace;
  fields.width = fields.altWidth = picture.width;
  fields.height = fields.altHeight = picture.height;
  return HandOut(made, timing, output);
}

HRESULT CopyFrame(IUnknown* input, IUnknown** output) noexcept {
  *output = nullptr;
  ObjectState state;
  TELO_RETURN_IF_FAILED(GetObjectState(input, &state));
  if (!state.uncompressed) return E_NOINTERFACE;
  DataBuffer source;
  TELO_RETURN_IF_FAILED(ReadDataBuffer(input, &source));
  NewFrame made;
  TELO_RETURN_IF_FAILED(MakeFrame(source.size, &made));
  if (source.size > 0) std::memcpy(made.buffer, source.bytes, source.size);
  *made.fields = *state.uncompressed;
  return HandOut(made, source.data.get(), output);
}

ConversionTarget ResolveTarget(const TransformTarget& target, const PictureView& input) noexcept {
  ConversionTarget resolved{input.colorSpace, input.width, input.height};
  if (target.colorSpace != ColorSpace_None) resolved.colorSpace = target.colorSpace;
  if (target.width > 0) resolved.width = target.width;
  if (target.height > 0) resolved.height = target.height;
  return resolved;
}

bool Matches(const ConversionTarget& target, const PictureView& input) noexcept {
  return target.colorSpace == input.colorSpace && target.width == input.width && target.height == input.height;
}

HRESULT CopyTiming(IMediaData* from, IMediaData* to) noexcept {
  double time = 0.0, duration = 0.0;
  VARIANT_BOOL discontinuity = VARIANT_FALSE;
  TELO_RETURN_IF_FAILED(from->get_TimeStamp(&time));
  TELO_RETURN_IF_FAILED(from->get_Duration(&duration));
  TELO_RETURN_IF_FAILED(from->get_Discontinuity(&discontinuity));
  TELO_RETURN_IF_FAILED(to->put_TimeStamp(time));
  TELO_RETURN_IF_FAILED(to->put_Duration(duration));
  return to->put_Discontinuity(discontinuity);
}

}  // namespace telo::medialib

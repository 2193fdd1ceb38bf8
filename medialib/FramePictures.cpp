/*
 * Turns frame objects into plane pointers and strides, and builds new frame objects from pictures.
 * ViewFrame checks a frame's fields against its buffer and points into it without copying.
 * FrameFromPicture reduces to FrameFromView, which repacks a laid-out picture or copies an opaque
 * one; CopyFrame duplicates a frame byte for byte. These builders allocate through MakeFrame, fill
 * the buffer, set the fields and finish in HandOut, so the caller's output stays null until the
 * frame is complete.
 */
#include "medialib/FramePictures.h"

#include <algorithm>
#include <cstring>

#include "medialib/MediaLib.h"
#include "medialib/backend/PictureLayout.h"

namespace telo::medialib {
namespace {

// `fields` and `buffer` point into the object that `frame` holds, so they are valid only while it
// lives.
struct NewFrame {
  ComPtr<IUncompressedVideoFrame> frame;
  UncompressedFrameFields* fields = nullptr;
  BYTE* buffer = nullptr;
};

// A new frame with a buffer of `size` bytes, which the caller fills whole.
HRESULT MakeFrame(size_t size, NewFrame* made) noexcept {
  // The buffer size is passed as a LONG; anything above 2^31 - 1 would turn negative in the cast
  // below.
  if (size > 0x7FFFFFFF) return E_OUTOFMEMORY;
  TELO_RETURN_IF_FAILED(CreateUncompressedVideoFrame(IID_IUncompressedVideoFrame, made->frame.put_void()));
  ObjectState state;
  TELO_RETURN_IF_FAILED(GetObjectState(made->frame.get(), &state));
  made->fields = state.uncompressed;
  // The block may come from the pool with a released object's bytes still in it, so a byte left
  // unwritten would show old data.
  return AllocateUnfilled(made->frame.get(), static_cast<LONG>(size), &made->buffer);
}

// Stamps the frame before giving it out, so a failed put releases it with `made`. QueryInterface
// adds the caller's own reference.
HRESULT HandOut(NewFrame& made, const FrameTiming& timing, IUnknown** output) noexcept {
  ComPtr<IMediaData> data;
  TELO_RETURN_IF_FAILED(made.frame.QueryTo(data));
  TELO_RETURN_IF_FAILED(ApplyTiming(timing, data.get()));
  return made.frame->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(output));
}

// Bytes of every plane at its stride; false when a plane does not fit `available`.
bool PlaneBytes(const PictureShape& shape, const std::array<int, 4>& strides, size_t available, size_t* total) {
  *total = 0;
  for (int i = 0; i < shape.planeCount; ++i) {
    const size_t plane = static_cast<size_t>(strides[i]) * static_cast<size_t>(shape.planes[i].rows);
    // Comparing with what is left keeps the total from overflowing: with 100 available, planes of
    // 64 and 40 fail because 40 > 36. Strides must not be negative, since the cast would make them
    // huge.
    if (plane > available - *total) return false;
    *total += plane;
  }
  return true;
}

// Every plane's rows readable: a start, strides no shorter than the rows.
bool ReadablePlanes(const PictureView& picture, const PictureShape& shape) noexcept {
  if (picture.planeCount != shape.planeCount) return false;
  for (int i = 0; i < shape.planeCount; ++i) {
    // A stride of 0 is refused here, while ViewFrame raises it to the shortest one.
    if (!picture.planes[i] || picture.strides[i] < shape.planes[i].rowBytes) return false;
  }
  return true;
}

// Every byte of the plane at its shortest stride: the rows, and zero padding after each.
void CopyPlane(const uint8_t* from, int fromStride, const PlaneShape& plane, uint8_t* to) noexcept {
  // With no padding on either side the rows are contiguous, and one copy does.
  if (fromStride == plane.rowBytes && plane.minStride == plane.rowBytes) {
    std::memcpy(to, from, static_cast<size_t>(plane.rowBytes) * static_cast<size_t>(plane.rows));
    return;
  }
  const size_t padding = static_cast<size_t>(plane.minStride - plane.rowBytes);
  for (int y = 0; y < plane.rows; ++y) {
    uint8_t* row = to + static_cast<size_t>(y) * static_cast<size_t>(plane.minStride);
    // Only rowBytes are read from each row, so the source's last row needs no padding behind it.
    std::memcpy(row, from + static_cast<size_t>(y) * static_cast<size_t>(fromStride), static_cast<size_t>(plane.rowBytes));
    // With rowBytes 15 and minStride 16, one zero byte ends each row.
    if (padding > 0) std::memset(row + plane.rowBytes, 0, padding);
  }
}

HRESULT MakeLaidOutFrame(const PictureView& picture, const PictureShape& shape, NewFrame* made) noexcept {
  if (!ReadablePlanes(picture, shape)) return E_UNEXPECTED;
  std::array<int, 4> strides{};
  for (int i = 0; i < shape.planeCount; ++i) strides[i] = shape.planes[i].minStride;
  size_t total = 0;
  // There is no buffer to fit yet, so the limit only catches overflow of size_t; MakeFrame applies
  // the real size limit.
  if (!PlaneBytes(shape, strides, ~size_t{0}, &total)) return E_UNEXPECTED;
  TELO_RETURN_IF_FAILED(MakeFrame(total, made));
  size_t at = 0;
  for (int i = 0; i < shape.planeCount; ++i) {
    CopyPlane(picture.planes[i], picture.strides[i], shape.planes[i], made->buffer + at);
    // Planes of 8, 2 and 2 bytes start at 0, 8 and 10.
    at += static_cast<size_t>(strides[i]) * static_cast<size_t>(shape.planes[i].rows);
    made->fields->strides[i] = strides[i];
  }
  return S_OK;
}

// No pixel layout: one plane of strides[0] bytes.
HRESULT MakeOpaqueFrame(const PictureView& picture, NewFrame* made) noexcept {
  // Here strides[0] is a byte count, not a row length. An empty picture may have a null plane.
  const size_t size = picture.strides[0] > 0 ? static_cast<size_t>(picture.strides[0]) : 0;
  if (size > 0 && !picture.planes[0]) return E_UNEXPECTED;
  TELO_RETURN_IF_FAILED(MakeFrame(size, made));
  if (size > 0) std::memcpy(made->buffer, picture.planes[0], size);
  made->fields->strides[0] = picture.strides[0];
  return S_OK;
}

// Whether every plane of a laid-out picture lies inside its own bytes.
bool PlanesInside(const Picture& picture, const PictureShape& shape) noexcept {
  for (int i = 0; i < shape.planeCount; ++i) {
    const PlaneShape& plane = shape.planes[i];
    // The offset is checked first because the subtraction below would wrap if it lay past the end.
    if (picture.strides[i] < plane.rowBytes || picture.offsets[i] > picture.bytes.size()) return false;
    // The last row counts without its padding: 2 rows of 15 bytes at stride 16 need 31 bytes, not
    // 32. This relies on at least one row.
    const size_t extent =
        static_cast<size_t>(picture.strides[i]) * static_cast<size_t>(plane.rows - 1) + static_cast<size_t>(plane.rowBytes);
    if (extent > picture.bytes.size() - picture.offsets[i]) return false;
  }
  return true;
}

}  // namespace

// The view is usable only after S_OK, as a late failure can leave strides in it without planes.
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
    // A stride of 0 with a minStride of 16 becomes 16.
    picture.strides[i] = std::max<int>(fields.strides[i], shape.planes[i].minStride);
  }
  size_t total = 0;
  // Must pass before any plane pointer is formed. A buffer longer than its planes is accepted.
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
  // The reference keeps the planes valid unless AllocateBuffer is called on the frame, which
  // replaces the block they point into.
  view->frame = std::move(frame.data);
  return S_OK;
}

HRESULT FrameFromView(const PictureView& picture, const FrameTiming& timing, IUnknown** output) noexcept {
  *output = nullptr;
  PictureShape shape;
  const bool laidOut = ShapeOf(picture.colorSpace, picture.width, picture.height, &shape);
  NewFrame made;
  // Until this succeeds made.fields may be null, so the fields are filled afterwards.
  TELO_RETURN_IF_FAILED(laidOut ? MakeLaidOutFrame(picture, shape, &made) : MakeOpaqueFrame(picture, &made));
  UncompressedFrameFields& fields = *made.fields;
  fields.colorSpace = picture.colorSpace;
  fields.width = fields.altWidth = picture.width;
  fields.height = fields.altHeight = picture.height;
  return HandOut(made, timing, output);
}

HRESULT FrameFromPicture(const Picture& picture, IMediaData* timing, IUnknown** output) noexcept {
  *output = nullptr;
  FrameTiming stamp;
  // Without a timing object the stamp stays 0 ms, 0 ms and no discontinuity.
  if (timing) TELO_RETURN_IF_FAILED(ReadTiming(timing, &stamp));
  PictureShape shape;
  if (ShapeOf(picture.colorSpace, picture.width, picture.height, &shape)) {
    // FrameFromView sees pointers without a buffer length, so the bounds have to be checked here.
    if (picture.planeCount != shape.planeCount || !PlanesInside(picture, shape)) return E_UNEXPECTED;
    return FrameFromView(ViewOf(picture), stamp, output);
  }
  PictureView opaque = ViewOf(picture);
  opaque.planeCount = 1;
  opaque.planes[0] = picture.bytes.data();
  // The byte count travels in an int stride, hence the cap.
  opaque.strides[0] = static_cast<int>(std::min<size_t>(picture.bytes.size(), 0x7FFFFFFF));
  return FrameFromView(opaque, stamp, output);
}

HRESULT CopyFrame(IUnknown* input, IUnknown** output) noexcept {
  *output = nullptr;
  ObjectState state;
  TELO_RETURN_IF_FAILED(GetObjectState(input, &state));
  if (!state.uncompressed) return E_NOINTERFACE;
  DataBuffer source;
  TELO_RETURN_IF_FAILED(ReadDataBuffer(input, &source));
  NewFrame made;
  // Sized by the data, not by a shape, so opaque frames, unusual strides and trailing bytes are
  // all kept.
  TELO_RETURN_IF_FAILED(MakeFrame(source.size, &made));
  if (source.size > 0) std::memcpy(made.buffer, source.bytes, source.size);
  *made.fields = *state.uncompressed;
  FrameTiming timing;
  TELO_RETURN_IF_FAILED(ReadTiming(source.data.get(), &timing));
  return HandOut(made, timing, output);
}

// Each field falls back by itself: a target of 320 x 0 on a 640 x 480 input gives 320 x 480, so
// proportions are not kept.
ConversionTarget ResolveTarget(const TransformTarget& target, const PictureView& input) noexcept {
  ConversionTarget resolved{input.colorSpace, input.width, input.height};
  if (target.colorSpace != ColorSpace_None) resolved.colorSpace = target.colorSpace;
  if (target.width > 0) resolved.width = target.width;
  if (target.height > 0) resolved.height = target.height;
  return resolved;
}

// Expects a target from ResolveTarget. Strides are not compared.
bool Matches(const ConversionTarget& target, const PictureView& input) noexcept {
  return target.colorSpace == input.colorSpace && target.width == input.width && target.height == input.height;
}

// Reads into a local first, so a failed getter leaves `*timing` as it was.
HRESULT ReadTiming(IMediaData* from, FrameTiming* timing) noexcept {
  FrameTiming read;
  TELO_RETURN_IF_FAILED(from->get_TimeStamp(&read.time));
  TELO_RETURN_IF_FAILED(from->get_Duration(&read.duration));
  TELO_RETURN_IF_FAILED(from->get_Discontinuity(&read.discontinuity));
  *timing = read;
  return S_OK;
}

// Stops at the first failure; values already put stay.
HRESULT ApplyTiming(const FrameTiming& timing, IMediaData* to) noexcept {
  TELO_RETURN_IF_FAILED(to->put_TimeStamp(timing.time));
  TELO_RETURN_IF_FAILED(to->put_Duration(timing.duration));
  return to->put_Discontinuity(timing.discontinuity);
}

// All three values are read before the first is written, so a failed read leaves `to` unchanged.
HRESULT CopyTiming(IMediaData* from, IMediaData* to) noexcept {
  FrameTiming timing;
  TELO_RETURN_IF_FAILED(ReadTiming(from, &timing));
  return ApplyTiming(timing, to);
}

}  // namespace telo::medialib

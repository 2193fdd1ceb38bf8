// Uncompressed frames of this library as the backend's pictures, and back.
#pragma once

#include <cstddef>

#include "TeloMedia.h"
#include "medialib/MediaObject.h"
#include "medialib/backend/Backend.h"
#include "platform/Resources.h"
#include "platform/win.h"

namespace telo::medialib {

// A frame's planes in place; the frame is held so that the pointers stay valid.
struct FrameView {
  ComPtr<IMediaData> frame;
  PictureView picture;
};

// E_NOINTERFACE for a frame that is not this library's uncompressed frame; E_INVALIDARG
// for one without a pixel layout, with a negative stride or a buffer short of its planes.
HRESULT ViewFrame(IUnknown* input, FrameView* view) noexcept;

// What a media data object says of its place in time.
struct FrameTiming {
  double time = 0.0;      // TimeStamp, ms
  double duration = 0.0;  // ms
  VARIANT_BOOL discontinuity = VARIANT_FALSE;
};
HRESULT ReadTiming(IMediaData* from, FrameTiming* timing) noexcept;
HRESULT ApplyTiming(const FrameTiming& timing, IMediaData* to) noexcept;

// A new UncompressedVideoFrame holding the picture's planes one after the other, each at
// the shortest stride its colour space allows, stamped with `timing`. A picture without a
// pixel layout is one plane of strides[0] bytes, kept as they are.
HRESULT FrameFromView(const PictureView& picture, const FrameTiming& timing, IUnknown** output) noexcept;
// The same for a picture of the backend's, with the timing of `timing` when given.
HRESULT FrameFromPicture(const Picture& picture, IMediaData* timing, IUnknown** output) noexcept;

// A new UncompressedVideoFrame with the fields and bytes of an uncompressed frame of this
// library.
HRESULT CopyFrame(IUnknown* input, IUnknown** output) noexcept;

// What a transform's target asks of this input: its 0 fields are the input's.
ConversionTarget ResolveTarget(const TransformTarget& target, const PictureView& input) noexcept;
bool Matches(const ConversionTarget& target, const PictureView& input) noexcept;

// TimeStamp, Duration and Discontinuity.
HRESULT CopyTiming(IMediaData* from, IMediaData* to) noexcept;

}  // namespace telo::medialib

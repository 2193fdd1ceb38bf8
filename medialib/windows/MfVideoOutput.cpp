/*
 * Negotiates a decoder's output type and turns its samples into tight I420 pictures. Negotiate
 * picks a type and records its geometry in m_layout; Copy relies on that layout to find the
 * planes, so it must follow a successful Negotiate, and a stream change needs a new one. The
 * layout keeps the coded size, which places the planes in the buffer, apart from the visible
 * rectangle, which decides what is copied.
 */
#include "medialib/windows/MfVideoOutput.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "medialib/backend/PictureLayout.h"
#include "medialib/windows/MfSamples.h"
#include "platform/HResult.h"
#include "platform/Resources.h"

namespace telo::medialib {
namespace {

bool IsNv12(const GUID& subtype) noexcept { return subtype == MFVideoFormat_NV12; }

}  // namespace

MfVideoOutput::MfVideoOutput(std::vector<GUID> preference, int width, int height)
    : m_preference(std::move(preference)), m_width(width), m_height(height) {}

void MfVideoOutput::Negotiate(IMFTransform* transform) {
  // The caller's order outranks the transform's: its whole list is searched for one subtype before
  // the next is tried.
  for (const GUID& wanted : m_preference) {
    for (DWORD index = 0;; ++index) {
      ComPtr<IMFMediaType> type;
      // Any failure, normally the end of the list, moves on to the next preferred subtype.
      if (FAILED(transform->GetOutputAvailableType(0, index, type.put()))) break;
      GUID subtype{};
      if (FAILED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) || subtype != wanted) continue;
      ThrowIfFailed(transform->SetOutputType(0, type.get(), 0));
      // Stored only after the transform has accepted the type, so a refused type leaves the
      // earlier layout in place.
      m_layout = LayoutOf(type.get(), subtype, m_width, m_height);
      return;
    }
  }
  ThrowHResult(MF_E_INVALIDMEDIATYPE);
}

MfVideoOutput::Layout MfVideoOutput::LayoutOf(IMFMediaType* type, const GUID& subtype, int width, int height) {
  Layout layout;
  layout.subtype = subtype;
  UINT32 coded[2] = {0, 0};
  ThrowIfFailed(MFGetAttributeSize(type, MF_MT_FRAME_SIZE, &coded[0], &coded[1]));
  if (coded[0] < 1 || coded[1] < 1 || coded[0] > kMaxPictureDimension || coded[1] > kMaxPictureDimension)
    ThrowHResult(MF_E_INVALIDMEDIATYPE);
  layout.codedWidth = static_cast<int>(coded[0]);
  layout.codedHeight = static_cast<int>(coded[1]);
  UINT32 stride = 0;
  const LONG pitch = SUCCEEDED(type->GetUINT32(MF_MT_DEFAULT_STRIDE, &stride)) ? static_cast<LONG>(stride) : 0;
  // A missing stride counts as 0, which makes the pitch the coded width; a negative one counts by
  // its magnitude.
  layout.pitch = std::max(layout.codedWidth, static_cast<int>(pitch < 0 ? -pitch : pitch));
  layout.width = layout.codedWidth;
  layout.height = layout.codedHeight;
  MFVideoArea aperture{};
  if (SUCCEEDED(type->GetBlob(MF_MT_MINIMUM_DISPLAY_APERTURE, reinterpret_cast<UINT8*>(&aperture), sizeof(aperture),
                              nullptr))) {
    // Keeping the origin inside the coded picture leaves at least one column and one row for the
    // size clamps below.
    layout.left = std::clamp(static_cast<int>(aperture.OffsetX.value), 0, layout.codedWidth - 1);
    layout.top = std::clamp(static_cast<int>(aperture.OffsetY.value), 0, layout.codedHeight - 1);
    layout.width = static_cast<int>(aperture.Area.cx);
    layout.height = static_cast<int>(aperture.Area.cy);
  }
  // The stream's own size wins where it fits, as the decoders differ on apertures.
  if (width > 0 && height > 0) {
    layout.width = width;
    layout.height = height;
  }
  // Chroma is read in whole pairs from the coded picture, so the origin stays even.
  layout.left &= ~1;
  layout.top &= ~1;
  // The upper bound is at least 1, as std::clamp requires. With a coded height of 1088 and top 0,
  // a stream height of 1080 stays 1080, while 1100 becomes 1088.
  layout.width = std::clamp(layout.width, 1, layout.codedWidth - layout.left);
  layout.height = std::clamp(layout.height, 1, layout.codedHeight - layout.top);
  return layout;
}

void MfVideoOutput::Copy(IMFSample* sample, Picture* picture) const {
  const Layout& l = m_layout;
  if (!MakeTightPicture(ColorSpace_I420, l.width, l.height, picture)) ThrowHResult(E_INVALIDARG);
  const LockedSample bytes(sample);
  // Chroma starts after all coded rows, not after the visible ones. NV12 at pitch 1920 and coded
  // height 1088 has 2088960 luma bytes and 544 chroma rows, so 3133440 bytes are needed.
  const size_t lumaBytes = static_cast<size_t>(l.pitch) * static_cast<size_t>(l.codedHeight);
  const size_t chromaRows = static_cast<size_t>(l.codedHeight + 1) / 2;
  // NV12: one plane of U, V pairs at the full pitch; I420: U then V at half the pitch.
  const size_t chromaPitch = IsNv12(l.subtype) ? static_cast<size_t>(l.pitch) : static_cast<size_t>(l.pitch + 1) / 2;
  const size_t needed = lumaBytes + chromaPitch * chromaRows * (IsNv12(l.subtype) ? 1 : 2);
  // Checked before any row is read, so a sample shorter than the negotiated layout fails instead
  // of being read past its end.
  if (bytes.Size() < needed) ThrowHResult(E_FAIL);
  const uint8_t* luma = bytes.Data();
  uint8_t* out = picture->bytes.data();
  for (int row = 0; row < l.height; ++row)
    std::memcpy(out + picture->offsets[0] + static_cast<size_t>(row) * l.width,
                luma + static_cast<size_t>(row + l.top) * l.pitch + l.left, static_cast<size_t>(l.width));
  // Rounded up so that an odd last column keeps its chroma: a width of 5 gives 3 chroma samples.
  const int chromaWidth = (l.width + 1) / 2;
  const int chromaHeight = (l.height + 1) / 2;
  const uint8_t* chroma = luma + lumaBytes;
  for (int row = 0; row < chromaHeight; ++row) {
    const size_t inRow = static_cast<size_t>(row + l.top / 2) * chromaPitch;
    uint8_t* u = out + picture->offsets[1] + static_cast<size_t>(row) * chromaWidth;
    uint8_t* v = out + picture->offsets[2] + static_cast<size_t>(row) * chromaWidth;
    if (IsNv12(l.subtype)) {
      // The luma offset serves unchanged: left / 2 pairs of two bytes each are `left` bytes, as
      // `left` is even. A left of 8 skips 4 pairs.
      const uint8_t* pairs = chroma + inRow + l.left;
      for (int x = 0; x < chromaWidth; ++x) {
        u[x] = pairs[2 * x];
        v[x] = pairs[2 * x + 1];
      }
    } else {
      const size_t column = static_cast<size_t>(l.left / 2);
      std::memcpy(u, chroma + inRow + column, static_cast<size_t>(chromaWidth));
      // V follows the full coded U plane, so its start depends on chromaRows and not on the
      // visible chromaHeight.
      std::memcpy(v, chroma + chromaPitch * chromaRows + inRow + column, static_cast<size_t>(chromaWidth));
    }
  }
}

}  // namespace telo::medialib

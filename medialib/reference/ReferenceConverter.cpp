/*
 * Converts pictures between I420 and 24- or 32-bit RGB and resizes them on the way, one output
 * pixel at a time. Convert checks the input and makes a tight output picture; WriteRgb or
 * WriteI420 then pulls each pixel through Source, which hides the input's layout, at positions
 * Sampling has worked out beforehand. The result is built in a local picture and moved out at the
 * end, so a refused call leaves the caller's picture as it was.
 */
#include "medialib/reference/ReferenceConverter.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "medialib/backend/PictureLayout.h"

namespace telo::medialib {
namespace {

struct Rgb {
  int r, g, b;
};
struct Yuv {
  int y, u, v;
};

int Clip(int value) { return std::clamp(value, 0, 255); }
// Division by 256 rounding toward minus infinity, whatever >> does with negative values.
int Down8(int value) { return value >= 0 ? value >> 8 : -((-value + 255) >> 8); }

// White gives Down8(56228) + 16 = 219 + 16 = 235 for Y and 128 for U and V. With components of 0
// to 255 the chroma stays within 16 to 240, so nothing needs clipping.
Yuv ToYuv(const Rgb& c) {
  return {Down8(66 * c.r + 129 * c.g + 25 * c.b + 128) + 16, Down8(-38 * c.r - 74 * c.g + 112 * c.b + 128) + 128,
          Down8(112 * c.r - 94 * c.g - 18 * c.b + 128) + 128};
}

// Input bytes may lie outside studio range, hence the clipping: Y = 255 with neutral chroma comes
// to 278 before it.
Rgb ToRgb(const Yuv& p) {
  const int c = p.y - 16, d = p.u - 128, e = p.v - 128;
  return {Clip(Down8(298 * c + 409 * e + 128)), Clip(Down8(298 * c - 100 * d - 208 * e + 128)),
          Clip(Down8(298 * c + 516 * d + 128))};
}

// Good only for colour spaces that ShapeOf or MakeTightPicture has accepted, as everything but
// I420 counts as RGB.
bool IsRgb(LONG colorSpace) { return colorSpace != ColorSpace_I420; }
int PixelBytes(LONG colorSpace) { return (colorSpace & ~ColorSpace_DibRows) == ColorSpace_Bgr24 ? 3 : 4; }

// The input, read at top-down pixel coordinates.
class Source {
 public:
  explicit Source(const PictureView& view) : m_view(view) {}

  Rgb RgbAt(int x, int y) const {
    if (!IsRgb(m_view.colorSpace)) return ToRgb(YuvAt(x, y));
    // RGB rows are stored bottom-up: with a height of 4, the top row y = 0 is stored row 3.
    const uint8_t* pixel = RowOf(0, m_view.height - 1 - y) + static_cast<size_t>(x) * PixelBytes(m_view.colorSpace);
    return {pixel[2], pixel[1], pixel[0]};
  }
  Yuv YuvAt(int x, int y) const {
    if (IsRgb(m_view.colorSpace)) return ToYuv(RgbAt(x, y));
    // Each chroma sample serves a 2x2 block, so pixels 4 and 5 both read column 2.
    return {RowOf(0, y)[x], RowOf(1, y / 2)[x / 2], RowOf(2, y / 2)[x / 2]};
  }

 private:
  const uint8_t* RowOf(int plane, int row) const {
    return m_view.planes[plane] + static_cast<size_t>(row) * static_cast<size_t>(m_view.strides[plane]);
  }
  // A reference, so the view must outlive the Source.
  const PictureView& m_view;
};

// Nearest-neighbour positions of the output's columns and rows in the input.
struct Sampling {
  // The products are 64-bit so that large sizes do not overflow. Scaling 5 columns to 3 picks 0, 1
  // and 3; since x stays below the output width, the position stays inside the input.
  Sampling(const PictureView& input, const Picture& output) {
    for (int x = 0; x < output.width; ++x)
      columns.push_back(static_cast<int>(int64_t{x} * input.width / output.width));
    for (int y = 0; y < output.height; ++y) rows.push_back(static_cast<int>(int64_t{y} * input.height / output.height));
  }
  std::vector<int> columns, rows;
};

// The fourth byte of a 32-bit pixel is not written and keeps what MakeTightPicture left there.
void WriteRgb(const Source& source, const Sampling& at, Picture* out) {
  const int pixelBytes = PixelBytes(out->colorSpace);
  for (int y = 0; y < out->height; ++y) {
    uint8_t* row = out->bytes.data() + static_cast<size_t>(out->height - 1 - y) * static_cast<size_t>(out->strides[0]);
    for (int x = 0; x < out->width; ++x) {
      const Rgb c = source.RgbAt(at.columns[x], at.rows[y]);
      uint8_t* pixel = row + static_cast<size_t>(x) * pixelBytes;
      pixel[0] = static_cast<uint8_t>(c.b);
      pixel[1] = static_cast<uint8_t>(c.g);
      pixel[2] = static_cast<uint8_t>(c.r);
    }
  }
}

uint8_t* PixelOf(Picture* out, int plane, int x, int y) {
  return out->bytes.data() + out->offsets[plane] + static_cast<size_t>(y) * static_cast<size_t>(out->strides[plane]) +
         static_cast<size_t>(x);
}

void WriteI420(const Source& source, const Sampling& at, Picture* out) {
  // Rounded up, so an odd last row or column gets a chroma sample too.
  for (int by = 0; by < (out->height + 1) / 2; ++by) {
    for (int bx = 0; bx < (out->width + 1) / 2; ++bx) {
      int u = 0, v = 0, n = 0;
      // Blocks are cut off at the picture's edge, so n ends as 1, 2 or 4 and the division by it is
      // sound.
      for (int y = 2 * by; y < std::min(2 * by + 2, out->height); ++y) {
        for (int x = 2 * bx; x < std::min(2 * bx + 2, out->width); ++x) {
          const Yuv p = source.YuvAt(at.columns[x], at.rows[y]);
          *PixelOf(out, 0, x, y) = static_cast<uint8_t>(Clip(p.y));
          // Adding n / 2 before dividing rounds to nearest: a sum of 403 over 4 pixels gives 405 /
          // 4 = 101.
          u += p.u, v += p.v, ++n;
        }
      }
      *PixelOf(out, 1, bx, by) = static_cast<uint8_t>(Clip((u + n / 2) / n));
      *PixelOf(out, 2, bx, by) = static_cast<uint8_t>(Clip((v + n / 2) / n));
    }
  }
}

// Source reads planes without checks of its own, so each one must be present and its stride must
// cover a row.
bool ReadableInput(const PictureView& input) {
  PictureShape shape;
  if (!ShapeOf(input.colorSpace, input.width, input.height, &shape) || input.planeCount != shape.planeCount)
    return false;
  for (int i = 0; i < shape.planeCount; ++i) {
    if (!input.planes[i] || input.strides[i] < shape.planes[i].rowBytes) return false;
  }
  return true;
}

}  // namespace

HRESULT ReferenceConverter::Convert(const PictureView& input, const ConversionTarget& target, Picture* output) {
  if (!ReadableInput(input)) return E_INVALIDARG;
  // Each side falls back by itself: a target of 320 x 0 keeps the input's height, not its
  // proportions.
  const int width = target.width > 0 ? target.width : input.width;
  const int height = target.height > 0 ? target.height : input.height;
  Picture made;
  if (!MakeTightPicture(target.colorSpace, width, height, &made)) return E_INVALIDARG;
  const Source source(input);
  const Sampling at(input, made);
  if (IsRgb(made.colorSpace))
    WriteRgb(source, at, &made);
  else
    WriteI420(source, at, &made);
  *output = std::move(made);
  return S_OK;
}

}  // namespace telo::medialib

/*
 * Checks the backend's Convert between I420 and the bottom-up BGR layouts. Paint builds an input
 * from a function of x and top-based y, View lends its planes to Convert, and PixelAt reads either
 * layout back by the same top-based coordinates, so pictures with different codes, strides or
 * padding can be compared directly. A view only points into its Picture's bytes, so the Picture
 * has to outlive it.
 */
#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "medialib/backend/Backend.h"

namespace telo::medialib {
namespace {

using Colour = std::array<int, 3>;                    // Y, U, V for I420; B, G, R for the RGB codes
using Painter = std::function<Colour(int x, int y)>;  // y counts from the top

bool IsRgb(LONG cs) { return cs != ColorSpace_I420; }
// The row flag is masked off before comparing, so a code with padded rows has the same pixel size
// as the plain one.
int PixelBytes(LONG cs) { return (cs & ~ColorSpace_DibRows) == ColorSpace_Bgr32 ? 4 : 3; }
int RowBytes(LONG cs, int width) {
  const int packed = PixelBytes(cs) * width;
  // Rounds up to a multiple of four: a width of 5 packs into 15 bytes and gives (15 + 3) / 4 * 4 =
  // 16; a width of 7 goes from 21 to 24.
  return (cs & ColorSpace_DibRows) ? (packed + 3) / 4 * 4 : packed;
}

// Built here rather than by the backend, so a layout fault cannot hide in both.
Picture Paint(LONG cs, int width, int height, const Painter& paint, int padding = 0) {
  Picture p;
  p.colorSpace = cs;
  p.width = width;
  p.height = height;
  if (IsRgb(cs)) {
    p.planeCount = 1;
    p.strides[0] = RowBytes(cs, width) + padding;
    p.bytes.assign(static_cast<size_t>(p.strides[0]) * height, 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const Colour c = paint(x, y);
        // Picture row 0 goes to the last stored row: with a height of 8, y = 0 lands in stored row
        // 7. In four-byte pixels the last byte keeps the zero from assign.
        uint8_t* pixel = &p.bytes[(height - 1 - y) * p.strides[0] + x * PixelBytes(cs)];
        for (int i = 0; i < 3; ++i) pixel[i] = static_cast<uint8_t>(c[i]);
      }
    return p;
  }
  // Chroma sizes round up so that an odd last column or row still has a sample: 5x3 luma has 3x2
  // chroma.
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  p.planeCount = 3;
  p.strides = {width + padding, cw + padding, cw + padding, 0};
  // Offsets are built from the padded strides. For 17x9 with a padding of 13 the strides are 30,
  // 22 and 22, the planes start at 0, 270 and 380, and the buffer holds 490 bytes.
  p.offsets = {0, static_cast<size_t>(p.strides[0]) * height, 0, 0};
  p.offsets[2] = p.offsets[1] + static_cast<size_t>(p.strides[1]) * ch;
  p.bytes.assign(p.offsets[2] + static_cast<size_t>(p.strides[2]) * ch, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Colour c = paint(x, y);
      p.bytes[y * p.strides[0] + x] = static_cast<uint8_t>(c[0]);
      // Chroma comes from the top left pixel of each 2x2 block and is not averaged, so the
      // painter's chroma at the other three pixels is dropped.
      if (x % 2 == 0 && y % 2 == 0) {
        p.bytes[p.offsets[1] + (y / 2) * p.strides[1] + x / 2] = static_cast<uint8_t>(c[1]);
        p.bytes[p.offsets[2] + (y / 2) * p.strides[2] + x / 2] = static_cast<uint8_t>(c[2]);
      }
    }
  return p;
}

// Mirrors Paint's addressing. In I420 the four pixels of a 2x2 block return the same U and V,
// because x / 2 and y / 2 pick one shared sample.
Colour PixelAt(const Picture& p, int x, int y) {
  if (IsRgb(p.colorSpace)) {
    const uint8_t* pixel = &p.bytes[p.offsets[0] + (p.height - 1 - y) * p.strides[0] + x * PixelBytes(p.colorSpace)];
    return {pixel[0], pixel[1], pixel[2]};
  }
  return {p.bytes[p.offsets[0] + y * p.strides[0] + x], p.bytes[p.offsets[1] + (y / 2) * p.strides[1] + x / 2],
          p.bytes[p.offsets[2] + (y / 2) * p.strides[2] + x / 2]};
}

// Copies no pixels. The plane pointers hold as long as p.bytes is neither resized nor destroyed.
PictureView View(const Picture& p) {
  PictureView v;
  v.colorSpace = p.colorSpace;
  v.width = p.width;
  v.height = p.height;
  v.planeCount = p.planeCount;
  for (int i = 0; i < p.planeCount; ++i) {
    v.planes[i] = p.bytes.data() + p.offsets[i];
    v.strides[i] = p.strides[i];
  }
  return v;
}

// Walks a's size and reads b at the same places, so b must be at least as large as a. The channel
// indexes a Colour, 0 to 2, and means the same thing in both only if they are of the same family.
int MaxDifference(const Picture& a, const Picture& b, int channel) {
  int worst = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      worst = std::max(worst, std::abs(PixelAt(a, x, y)[channel] - PixelAt(b, x, y)[channel]));
  return worst;
}

// Pure red in both families (BT.601, video range).
Colour Red(LONG cs) { return IsRgb(cs) ? Colour{0, 0, 255} : Colour{81, 90, 240}; }

struct Conversion {
  LONG from;
  int fromWidth, fromHeight;
  LONG to;
  int toWidth, toHeight;  // 0: the input's
  int stride;             // expected first-plane stride
  size_t bytes;           // expected size
};

// A single flat colour is unchanged by scaling and chroma subsampling, so a difference in the
// output points at the colour arithmetic or the layout. The byte counts include rounding: 7x5 I420
// is 35 + 2 * 4 * 3 = 59, and 5x3 with padded rows is 3 * 16 = 48.
TEST(Convert, ConvertsAndScalesBetweenTheCodes) {
  const Conversion cases[] = {
      {ColorSpace_I420, 16, 8, ColorSpace_Bgr24, 0, 0, 48, 384},
      {ColorSpace_I420, 5, 3, ColorSpace_DibBgr24, 0, 0, 16, 48},
      {ColorSpace_I420, 5, 3, ColorSpace_Bgr24, 0, 0, 15, 45},
      {ColorSpace_I420, 16, 8, ColorSpace_Bgr32, 0, 0, 64, 512},
      {ColorSpace_Bgr24, 16, 8, ColorSpace_I420, 0, 0, 16, 192},
      {ColorSpace_Bgr32, 32, 16, ColorSpace_I420, 16, 8, 16, 192},
      {ColorSpace_DibBgr24, 5, 3, ColorSpace_Bgr32, 10, 6, 40, 240},
      {ColorSpace_I420, 160, 120, ColorSpace_I420, 80, 60, 80, 7200},
      {ColorSpace_I420, 7, 5, ColorSpace_I420, 0, 0, 7, 59},
      {ColorSpace_Bgr24, 7, 5, ColorSpace_DibBgr24, 0, 0, 24, 120},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.from << " -> " << c.to << std::dec << " " << c.toWidth);
    const Picture in = Paint(c.from, c.fromWidth, c.fromHeight, [&](int, int) { return Red(c.from); });
    Picture out;
    ASSERT_EQ(TheBackend().Convert(View(in), {c.to, c.toWidth, c.toHeight}, &out), S_OK);
    EXPECT_EQ(out.colorSpace, c.to);
    EXPECT_EQ(out.width, c.toWidth ? c.toWidth : c.fromWidth);
    EXPECT_EQ(out.height, c.toHeight ? c.toHeight : c.fromHeight);
    EXPECT_EQ(out.planeCount, IsRgb(c.to) ? 1 : 3);
    EXPECT_EQ(out.strides[0], c.stride);
    // Asserted rather than expected, because the pixel loop below indexes the buffer on the
    // strength of this size.
    ASSERT_EQ(out.bytes.size(), c.bytes);
    const Colour expected = Red(c.to);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        for (int i = 0; i < 3; ++i) ASSERT_NEAR(PixelAt(out, x, y)[i], expected[i], 4) << x << "," << y;
  }
}

TEST(Convert, RoundTripThroughBgr24StaysClose) {
  // Luma runs from 60 to 170 and chroma stays between 110 and 146, both in small steps, so the
  // chroma lost to subsampling stays within the tolerance of 3.
  const Picture in = Paint(ColorSpace_I420, 64, 48, [](int x, int y) {
    return Colour{60 + x + y, 110 + x / 2, 146 - y / 2};
  });
  Picture rgb, back;
  ASSERT_EQ(TheBackend().Convert(View(in), {ColorSpace_Bgr24, 0, 0}, &rgb), S_OK);
  ASSERT_EQ(TheBackend().Convert(View(rgb), {ColorSpace_I420, 0, 0}, &back), S_OK);
  EXPECT_LE(MaxDifference(in, back, 0), 3);
  EXPECT_LE(MaxDifference(in, back, 1), 3);
  EXPECT_LE(MaxDifference(in, back, 2), 3);
}

// RGB rows are stored bottom first: the first stored row is the picture's bottom.
TEST(Convert, KeepsTopAndBottomApartInBothDirections) {
  // Neutral chroma with video range white (235) above black (16); in full range RGB these become
  // 255 and 0.
  const auto topWhite = [](int, int y) { return y < 4 ? Colour{235, 128, 128} : Colour{16, 128, 128}; };
  const Picture yuv = Paint(ColorSpace_I420, 16, 8, topWhite);
  for (const LONG cs : {LONG{ColorSpace_Bgr24}, LONG{ColorSpace_DibBgr24}, LONG{ColorSpace_Bgr32}}) {
    SCOPED_TRACE(cs);
    Picture rgb;
    ASSERT_EQ(TheBackend().Convert(View(yuv), {cs, 0, 0}, &rgb), S_OK);
    // The stored RGB is checked before converting back, since two missing flips would cancel out
    // and the round trip alone would still look right.
    EXPECT_LE(rgb.bytes.front(), 2);                                     // stored first: the bottom, black
    EXPECT_GE(rgb.bytes[static_cast<size_t>(rgb.strides[0]) * 7], 253);  // stored last: the top, white
    Picture back;
    ASSERT_EQ(TheBackend().Convert(View(rgb), {ColorSpace_I420, 0, 0}, &back), S_OK);
    // I420 is stored top first, so byte 0 belongs to the white half and row 7 to the black one.
    EXPECT_NEAR(back.bytes[0], 235, 2);
    EXPECT_NEAR(back.bytes[7 * back.strides[0]], 16, 2);
  }
}

TEST(Convert, SameSizeI420IsCopiedExactlyIntoTightPlanes) {
  const Picture in = Paint(
      ColorSpace_I420, 17, 9,
      [](int x, int y) {
        // The mask spreads the samples over 0 to 255, beyond video range, so clamping or colour
        // arithmetic on the way would show as a difference.
        return Colour{(x * 37 + y * 11) & 0xFF, (x * 5 + y * 90) & 0xFF, (x * 200 + y) & 0xFF};
      },
      13);
  Picture out;
  ASSERT_EQ(TheBackend().Convert(View(in), {ColorSpace_I420, 0, 0}, &out), S_OK);
  EXPECT_EQ(out.strides[0], 17);
  EXPECT_EQ(out.strides[1], 9);
  // 153 luma bytes and two chroma planes of 9 * 5 = 45 make 243; the 13 padding bytes a row must
  // be gone.
  EXPECT_EQ(out.bytes.size(), 17u * 9 + 2 * 9 * 5);
  for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(MaxDifference(in, out, channel), 0);
}

// Each bad view spoils one field of a view that is otherwise valid, so a refusal can be traced to
// that field. The later cases pair the good view with a target that has no code, an I420 code with
// the RGB row flag, a negative width or an excessive height.
TEST(Convert, RefusesWhatItCannotDescribe) {
  const Picture yuv = Paint(ColorSpace_I420, 8, 8, [](int, int) { return Colour{128, 128, 128}; });
  PictureView unknownCode = View(yuv);
  unknownCode.colorSpace = 0x1234;
  PictureView onePlane = View(yuv);
  onePlane.planeCount = 1;
  PictureView missingPlane = View(yuv);
  missingPlane.planes[1] = nullptr;
  PictureView noWidth = View(yuv);
  noWidth.width = 0;
  PictureView shortRows = View(yuv);
  // Four bytes cannot hold a luma row of eight pixels.
  shortRows.strides[0] = 4;
  struct Case {
    PictureView input;
    ConversionTarget target;
  };
  const Case cases[] = {
      {unknownCode, {ColorSpace_Bgr24, 0, 0}},
      {onePlane, {ColorSpace_Bgr24, 0, 0}},
      {missingPlane, {ColorSpace_Bgr24, 0, 0}},
      {noWidth, {ColorSpace_Bgr24, 0, 0}},
      {shortRows, {ColorSpace_Bgr24, 0, 0}},
      {View(yuv), {ColorSpace_None, 0, 0}},
      {View(yuv), {ColorSpace_I420 | ColorSpace_DibRows, 0, 0}},
      {View(yuv), {ColorSpace_Bgr24, -8, 8}},
      {View(yuv), {ColorSpace_Bgr24, 8, 100000}},
  };
  for (const Case& c : cases) {
    Picture out;
    EXPECT_EQ(TheBackend().Convert(c.input, c.target, &out), E_INVALIDARG);
  }
}

}  // namespace
}  // namespace telo::medialib

// VideoFrameTransform over the reference backend's conversions.
#include <cstdlib>

#include "MediaLibTest.h"

namespace telo::test {
namespace {

class FrameTransformTest : public MediaLibTest {
 protected:
  // Makes a transform whose target is a new VideoFormat. A width or height of 0 keeps the input's,
  // and ColorSpace_None keeps its pixel layout: a target of 8 by 0 turns a 4 x 4 frame into 8 x 4.
  static ComPtr<IVideoFrameTransform> Transform(LONG colorSpace, LONG width = 0, LONG height = 0) {
    ComPtr<IVideoFrameTransform> transform =
        Create<IVideoFrameTransform>(CLSID_VideoFrameTransform);
    ComPtr<IVideoFormat> target = Create<IVideoFormat>(CLSID_VideoFormat);
    EXPECT_EQ(target->put_ColorSpace(colorSpace), S_OK);
    EXPECT_EQ(target->put_Width(width), S_OK);
    EXPECT_EQ(target->put_Height(height), S_OK);
    EXPECT_EQ(transform->put_TargetFormat(target.get()), S_OK);
    return transform;
  }
  // Returns null when the transform fails, after recording the failure; a caller that reads the
  // frame's state checks it or relies on success.
  static ComPtr<IUnknown> Run(IVideoFrameTransform* transform, IUnknown* input) {
    ComPtr<IUnknown> output;
    EXPECT_EQ(transform->Transform(input, output.put()), S_OK);
    return output;
  }
  // `frame` converted to `colorSpace` at its own size.
  static ComPtr<IUnknown> Convert(IUnknown* frame, LONG colorSpace) {
    // The temporary transform lives until the end of the full expression, so the raw pointer stays
    // valid while Run uses it.
    return Run(Transform(colorSpace).get(), frame);
  }
};

// A 6 x 4 I420 picture of smooth, unsaturated colours, which every RGB form keeps.
Bytes SmoothI420() {
  // Planes in order: 24 luma bytes from 60 to 175, then 3 x 2 samples of the first chroma plane
  // from 110 to 130 and of the second from 140 down to 125, 36 bytes in all.
  Bytes bytes;
  for (int i = 0; i < 24; ++i) bytes.push_back(static_cast<BYTE>(60 + 5 * i));
  for (int i = 0; i < 6; ++i) bytes.push_back(static_cast<BYTE>(110 + 4 * i));
  for (int i = 0; i < 6; ++i) bytes.push_back(static_cast<BYTE>(140 - 3 * i));
  return bytes;
}

// The way to RGB and back rounds, and four pixels share a chroma sample, so the bytes may move a
// little; two steps are allowed.
TEST_F(FrameTransformTest, RoundTripsThroughEachRgbFormWithinTwo) {
  const Bytes original = SmoothI420();
  const ComPtr<IUnknown> input = UncompressedFrame(ColorSpace_I420, 6, 4, original);
  struct Case {
    LONG colorSpace;
    size_t rgbBytes;  // rows of 18, 20 (padded) or 24 bytes
  };
  for (const Case& c : {Case{ColorSpace_Bgr24, 72}, Case{ColorSpace_DibBgr24, 80},
                        Case{ColorSpace_Bgr32, 96}, Case{ColorSpace_DibBgr32, 96}}) {
    SCOPED_TRACE(c.colorSpace);
    const ComPtr<IUnknown> rgb = Convert(input.get(), c.colorSpace);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(BytesOf(rgb.get()).size(), c.rgbBytes);
    EXPECT_EQ(StateOf(rgb.get()).uncompressed->colorSpace, c.colorSpace);
    // The picture has four rows, so the total divided by four is the row length: 72 gives 18 for
    // packed 24-bit rows, and 80 gives 20 where rows are padded to a multiple of four.
    EXPECT_EQ(StateOf(rgb.get()).uncompressed->strides[0], static_cast<LONG>(c.rgbBytes / 4));
    const Bytes back = BytesOf(Convert(rgb.get(), ColorSpace_I420).get());
    // Fatal on a mismatch, because the loop below indexes both arrays by the size of one.
    ASSERT_EQ(back.size(), original.size());
    // Bytes are promoted to int before the subtraction, so a difference below zero reaches abs
    // intact.
    for (size_t i = 0; i < back.size(); ++i) EXPECT_LE(std::abs(back[i] - original[i]), 2) << "byte " << i;
  }
}

TEST_F(FrameTransformTest, RgbFormsConvertExactlyBottomRowFirst) {
  // Two rows of 3 pixels; the top row bright, the bottom one dark.
  const Bytes bgr24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 201, 202, 203, 204, 205, 206, 207, 208, 209};
  const ComPtr<IUnknown> input = UncompressedFrame(ColorSpace_Bgr24, 3, 2, bgr24);
  const Bytes bgr32 = BytesOf(Convert(input.get(), ColorSpace_Bgr32).get());
  // The rows keep their stored order, and each pixel gains a fourth byte of 0.
  EXPECT_EQ(bgr32, (Bytes{1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 201, 202, 203, 0, 204, 205, 206, 0, 207, 208, 209, 0}));
  const Bytes padded = BytesOf(Convert(input.get(), ColorSpace_DibBgr24).get());
  // Three pixels take 9 bytes, so each row gets 3 zero bytes to reach 12.
  EXPECT_EQ(padded, (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 201, 202, 203, 204, 205, 206, 207, 208, 209, 0, 0, 0}));
  const ComPtr<IUnknown> from32 = UncompressedFrame(ColorSpace_Bgr32, 3, 2, bgr32);
  EXPECT_EQ(BytesOf(Convert(from32.get(), ColorSpace_Bgr24).get()), bgr24);
  // The stored first row is the picture's bottom: it becomes the last luma row.
  const Bytes yuv = BytesOf(Convert(input.get(), ColorSpace_I420).get());
  // Six luma bytes, then two per chroma plane: odd widths round up, so 3 x 2 pixels need 2 x 1
  // samples.
  ASSERT_EQ(yuv.size(), 6u + 2u + 2u);
  // Index 0 starts the top luma row, made from the bytes 201 to 203, which give about 190. Index 3
  // starts the bottom row, made from 1 to 3, which give about 18.
  EXPECT_GT(yuv[0], 180);
  EXPECT_LT(yuv[3], 30);
}

TEST_F(FrameTransformTest, PrimariesFollowTheBt601Formulas) {
  struct Case {
    BYTE b, g, r;
    BYTE y, u, v;
  };
  // The cases run red, green, blue, white, black. Luma spans 16 to 235 and 128 is neutral chroma,
  // hence white at 235, 128, 128 and black at 16, 128, 128.
  for (const Case& c : {Case{0, 0, 255, 82, 90, 240}, Case{0, 255, 0, 144, 54, 34}, Case{255, 0, 0, 41, 240, 110},
                        Case{255, 255, 255, 235, 128, 128}, Case{0, 0, 0, 16, 128, 128}}) {
    // Four equal pixels, so the single chroma sample of each plane is the same however the four
    // are combined. Rows of 6 bytes carry no padding in this form.
    const Bytes pixels = {c.b, c.g, c.r, c.b, c.g, c.r, c.b, c.g, c.r, c.b, c.g, c.r};
    const ComPtr<IUnknown> input = UncompressedFrame(ColorSpace_Bgr24, 2, 2, pixels);
    const Bytes yuv = BytesOf(Convert(input.get(), ColorSpace_I420).get());
    EXPECT_EQ(yuv, (Bytes{c.y, c.y, c.y, c.y, c.u, c.v})) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST_F(FrameTransformTest, DifferentSizesTakeTheNearestPixel) {
  Bytes luma;
  // Every luma value is different, so an output byte tells which pixel it came from.
  for (int i = 0; i < 16; ++i) luma.push_back(static_cast<BYTE>(16 + i));
  const ComPtr<IUnknown> input = UncompressedFrame(ColorSpace_I420, 4, 4, Concat(luma, Bytes(8, 128)));
  const ComPtr<IUnknown> smaller = Run(Transform(ColorSpace_None, 2, 2).get(), input.get());
  // Columns and rows 0 and 2 are taken: row 0 gives 16 and 18, row 2 gives 24 and 26. An average
  // would give other values.
  EXPECT_EQ(BytesOf(smaller.get()), (Bytes{16, 18, 24, 26, 128, 128}));
  const ComPtr<IUnknown> wider = Run(Transform(ColorSpace_I420, 8, 0).get(), input.get());
  const Bytes wide = BytesOf(wider.get());
  ASSERT_EQ(wide.size(), 32u + 16u);
  // Output column x reads input column x / 2, so each pixel of the row 16 to 19 appears twice.
  EXPECT_EQ(Bytes(wide.begin(), wide.begin() + 8), (Bytes{16, 16, 17, 17, 18, 18, 19, 19}));
  EXPECT_EQ(StateOf(wider.get()).uncompressed->width, 8);
  EXPECT_EQ(StateOf(wider.get()).uncompressed->height, 4);
}

TEST_F(FrameTransformTest, CopiesWhenNothingIsToBeDone) {
  const Bytes bytes = SmoothI420();
  const ComPtr<IUnknown> input = UncompressedFrame(ColorSpace_I420, 6, 4, bytes, {}, {120.0, 40.0});
  // This transform has never been given a target format, which must work like a target equal to
  // the input.
  const ComPtr<IVideoFrameTransform> untargeted =
      Create<IVideoFrameTransform>(CLSID_VideoFrameTransform);
  const ComPtr<IVideoFrameTransform> matching = Transform(ColorSpace_I420, 6, 4);
  for (IVideoFrameTransform* transform : {untargeted.get(), matching.get()}) {
    const ComPtr<IUnknown> output = Run(transform, input.get());
    ASSERT_TRUE(output);
    // Even with nothing to convert the output is a new frame, so a caller may change it without
    // touching the input.
    EXPECT_NE(output.get(), input.get());
    EXPECT_EQ(BytesOf(output.get()), bytes);
    EXPECT_EQ(StateOf(output.get()).uncompressed->width, 6);
    EXPECT_DOUBLE_EQ(TimingOf(output.get()).time, 120.0);
    EXPECT_DOUBLE_EQ(TimingOf(output.get()).duration, 40.0);
  }
}

TEST_F(FrameTransformTest, RefusesFramesItCannotRead) {
  const ComPtr<IVideoFrameTransform> transform = Transform(ColorSpace_Bgr24);
  struct Case {
    const char* name;
    ComPtr<IUnknown> frame;
    HRESULT expected;
  };
  // A 4 x 4 I420 picture needs 16 + 4 + 4 = 24 bytes, so 23 is one short. With a stride of 5 the
  // luma ends at byte 19, leaving 5 of the 24 for 8 chroma bytes. The stride of -6 has the right
  // size for two pixels, so only its sign is refused.
  const Case cases[] = {
      {"buffer short of its planes", UncompressedFrame(ColorSpace_I420, 4, 4, Bytes(23, 0)), E_INVALIDARG},
      {"stride beyond the buffer", UncompressedFrame(ColorSpace_I420, 4, 4, Bytes(24, 0), {5}), E_INVALIDARG},
      {"negative stride", UncompressedFrame(ColorSpace_Bgr24, 2, 2, Bytes(12, 0), {-6}), E_INVALIDARG},
      {"no pixel layout", UncompressedFrame(ColorSpace_None, 2, 2, Bytes(12, 0)), E_INVALIDARG},
      {"compressed frame", CompressedFrame(Bytes(12, 0), 0), E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    ComPtr<IUnknown> output;
    EXPECT_EQ(transform->Transform(c.frame.get(), output.put()), c.expected) << c.name;
    EXPECT_FALSE(output) << c.name;
  }
  ComPtr<IVideoFormat> unknown = Create<IVideoFormat>(CLSID_VideoFormat);
  ASSERT_EQ(unknown->put_ColorSpace(0x123), S_OK);
  // The format object accepts the unknown value; the transform refuses it when the target is set,
  // before any frame arrives.
  EXPECT_EQ(transform->put_TargetFormat(unknown.get()), E_INVALIDARG);
}

}  // namespace
}  // namespace telo::test

// Decoding through test codecs: how the external codec chooses and starts a Video for
// Windows decompressor, what it hands it per frame, and the frames it delivers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "ExternalCodecFixture.h"

namespace telo::test {
namespace {

using ::testing::ElementsAre;

constexpr DWORD kFourcc = Fourcc("TSDC");

// DecodeKind::Patch makes the codec write just the bytes that a frame lists and leave the rest of
// the output buffer as it found it, so the tests can see what the buffer held before decoding.
CodecBehaviour Decompressor(DWORD fourcc = kFourcc) {
  CodecBehaviour b;
  b.fourcc = fourcc;
  b.decoding = DecodeKind::Patch;
  return b;
}

FormatValues DecoderFormat(LONG width = 8, LONG height = 4) {
  FormatValues values;
  values.fourcc = kFourcc;
  values.width = width;
  values.height = height;
  return values;
}

LONG ColorSpaceOf(ICodecVideoFormat* format) {
  LONG colorSpace = 0;
  EXPECT_EQ(format->get_ColorSpace(&colorSpace), S_OK);
  return colorSpace;
}

// Builds the expected picture from zeroes. Patches are applied in order, so a later one wins where
// two overlap; an offset plus its bytes must stay within size, as the copy does not check.
std::vector<BYTE> Patched(size_t size, const std::vector<Patch>& patches) {
  std::vector<BYTE> picture(size, 0);
  for (const Patch& p : patches) std::copy(p.bytes.begin(), p.bytes.end(), picture.begin() + p.offset);
  return picture;
}

using ExternalCodecDecoderTest = ExternalCodecTest;

// Two handles come into play. The one opened by FourCC answers a query and is closed again; a
// second one, found by searching the installed codecs, is queried too, stays open and does the
// decoding. That gives two opens, one close and two queries before the begin.
TEST_F(ExternalCodecDecoderTest, StartAsksTheCodecThenLocatesOneAndBeginsWith32BitOutput) {
  TestCodec& codec = Install(Decompressor());
  const ComPtr<ICodecVideoFormat> format = UseFormat(DecoderFormat());
  ASSERT_EQ(m_codec->StartDecoder(), S_OK);

  const std::vector<CodecCall>& calls = codec.Calls();
  // CodecMessages leaves the driver messages out: DRV_OPEN is in the same record, as the search
  // below shows, but not in this list.
  EXPECT_THAT(CodecMessages(calls), ElementsAre(ICM_DECOMPRESS_QUERY, ICM_DECOMPRESS_QUERY, ICM_DECOMPRESS_BEGIN));
  const CodecCall* open = FindCall(calls, DRV_OPEN);
  ASSERT_TRUE(open && open->open);
  EXPECT_EQ(open->open->fccHandler, kFourcc);
  EXPECT_EQ(open->open->dwFlags, static_cast<DWORD>(ICMODE_DECOMPRESS));
  EXPECT_EQ(codec.Opens(), 2) << "by FourCC, then the located one";
  EXPECT_EQ(codec.Closes(), 1);

  // The input header carries the compressed FourCC but the size of a 24-bit picture, 8 * 4 * 3 =
  // 96 bytes.
  const std::vector<int64_t> input = Fields(Header(8, 4, 24, kFourcc, 8 * 4 * 3));
  const CodecCall* asked = FindCall(calls, ICM_DECOMPRESS_QUERY, 0);
  const CodecCall* located = FindCall(calls, ICM_DECOMPRESS_QUERY, 1);
  const CodecCall* begin = FindCall(calls, ICM_DECOMPRESS_BEGIN);
  EXPECT_EQ(Fields(asked->input), input);
  EXPECT_EQ(asked->param2, 0);
  EXPECT_EQ(Fields(located->input), input);
  EXPECT_NE(located->param1, asked->param1) << "the located codec sees a copy in pages of its own";
  EXPECT_EQ(located->param2, 0);
  EXPECT_NE(located->id, asked->id);
  EXPECT_EQ(begin->id, located->id) << "the located codec decodes";
  // Decompression begins with the header from the first query, not with the copy seen during the
  // search.
  EXPECT_EQ(begin->param1, asked->param1);
  EXPECT_EQ(Fields(begin->input), input);
  EXPECT_EQ(Fields(begin->output), Fields(Header(8, 4, 32, BI_RGB, 8 * 4 * 4)));

  EXPECT_EQ(Status(), ExternalCodecStatus_Decoding);
  EXPECT_EQ(ColorSpaceOf(format.get()), ColorSpace_DibBgr32) << "on the caller's own format object";
  // Preset to true, so that a call that left it untouched would fail the check: while the object
  // decodes, it reports no decoder as available.
  VARIANT_BOOL available = VARIANT_TRUE;
  EXPECT_EQ(m_codec->get_IsDecoderAvailable(&available), S_OK);
  EXPECT_EQ(available, VARIANT_FALSE);
}

// Any installed codec may decode the format, the first that takes it winning.
TEST_F(ExternalCodecDecoderTest, TheFirstCodecThatTakesTheInputDecodesIt) {
  // Installed before the codec named TSDC, so the search reaches it first. The named codec still
  // gets the opening query, because the FourCC leads to it, and is then closed without a begin.
  CodecBehaviour other = Decompressor(Fourcc("TSXD"));
  other.openFourcc = kFourcc;  // installed under another name, decodes TSDC
  TestCodec& first = Install(other);
  TestCodec& named = Install(Decompressor());
  UseFormat(DecoderFormat());
  ASSERT_EQ(m_codec->StartDecoder(), S_OK);
  EXPECT_THAT(CodecMessages(named.Calls()), ElementsAre(ICM_DECOMPRESS_QUERY));
  EXPECT_EQ(named.Opens(), named.Closes());
  EXPECT_THAT(CodecMessages(first.Calls()), ElementsAre(ICM_DECOMPRESS_QUERY, ICM_DECOMPRESS_BEGIN));

  const ComPtr<IMediaData> picture = Decode(Compressed(TestCodec::PatchFrame({}), 1).get());
  ASSERT_TRUE(picture);
  EXPECT_NE(FindCall(first.Calls(), ICM_DECOMPRESS), nullptr);
}

// The start tries 32-bit output and falls back to 24-bit. If the codec refuses both, or refuses
// the input, the start still returns S_OK but leaves the object idle and the format's colour space
// at Bgr24. Of these cases, just the codec that does not open gives an error.
TEST_F(ExternalCodecDecoderTest, OutputDepthFollowsWhatTheCodecAccepts) {
  struct Case {
    const char* name;
    std::function<void(CodecBehaviour&)> change;
    int error;      // of the start; 0: S_OK
    LONG state;
    WORD bitCount;  // of the last ICM_DECOMPRESS_BEGIN; 0: none sent
    LONG colorSpace;
  };
  const Case cases[] = {
      {"takes 32-bit output", [](CodecBehaviour&) {}, 0, ExternalCodecStatus_Decoding, 32, ColorSpace_DibBgr32},
      {"takes only 24-bit output", [](CodecBehaviour& b) { b.refuse32BitOutput = true; }, 0,
       ExternalCodecStatus_Decoding, 24, ColorSpace_DibBgr24},
      {"begins with neither", [](CodecBehaviour& b) { b.refused = {ICM_DECOMPRESS_BEGIN}; }, 0,
       ExternalCodecStatus_Idle, 24, ColorSpace_Bgr24},
      {"refuses the input", [](CodecBehaviour& b) { b.refused = {ICM_DECOMPRESS_QUERY}; }, 0, ExternalCodecStatus_Idle,
       0, ColorSpace_Bgr24},
      {"does not open", [](CodecBehaviour& b) { b.refuseOpen = true; }, 5, ExternalCodecStatus_Idle, 0,
       ColorSpace_Bgr24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodecBehaviour behaviour = Decompressor();
    c.change(behaviour);
    // A codec local to the pass, unlike one from the fixture's Install, is gone before the next
    // row installs its own under the same FourCC.
    TestCodec codec(behaviour);
    ASSERT_TRUE(codec.Install());
    const ComPtr<ICodecVideoFormat> format = UseFormat(DecoderFormat());
    const HRESULT hr = m_codec->StartDecoder();
    if (c.error)
      EXPECT_TRUE(IsCodecError(hr, c.error));
    else
      EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Status(), c.state);
    EXPECT_EQ(ColorSpaceOf(format.get()), c.colorSpace);
    // The last begin counts because a fallback begins again. The depth alone does not tell
    // success: it is 24 both for a codec that takes 24-bit output and for one that refuses both,
    // so the status is checked as well.
    WORD lastDepth = 0;
    for (const CodecCall& call : codec.Calls()) {
      if (call.msg != ICM_DECOMPRESS_BEGIN) continue;
      ASSERT_TRUE(call.output);
      lastDepth = call.output->biBitCount;
    }
    EXPECT_EQ(lastDepth, c.bitCount);
    if (c.state == ExternalCodecStatus_Idle) {
      ComPtr<IUnknown> picture;
      EXPECT_TRUE(IsCodecError(m_codec->DecodeFrame(0, Compressed({1}, 1).get(), picture.put()), 7));
    }
    EXPECT_EQ(m_codec->StopDecoder(), S_OK);
    EXPECT_EQ(codec.Opens(), codec.Closes());
  }
}

// Rows of a DIB are padded to four bytes; the frame's stride says so.
TEST_F(ExternalCodecDecoderTest, DecodedFramesDescribeTheDibTheCodecWrote) {
  // The stride is the width times the bytes per pixel, rounded up to a multiple of four: 5 * 3 =
  // 15 becomes 16 and 6 * 3 = 18 becomes 20, while 5 * 4 = 20 needs no padding.
  struct Case {
    LONG width;
    LONG height;
    bool only24Bit;
    LONG colorSpace;
    LONG stride;
  };
  const Case cases[] = {
      {8, 4, false, ColorSpace_DibBgr32, 32},
      {8, 4, true, ColorSpace_DibBgr24, 24},
      {5, 3, true, ColorSpace_DibBgr24, 16},
      {6, 2, true, ColorSpace_DibBgr24, 20},
      {5, 3, false, ColorSpace_DibBgr32, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.only24Bit ? " 24-bit" : " 32-bit"));
    CodecBehaviour behaviour = Decompressor();
    behaviour.refuse32BitOutput = c.only24Bit;
    TestCodec codec(behaviour);
    ASSERT_TRUE(codec.Install());
    UseFormat(DecoderFormat(c.width, c.height));
    ASSERT_EQ(m_codec->StartDecoder(), S_OK);
    const std::vector<Patch> patches = {{1, {7, 7, 7}}};
    const ComPtr<IMediaData> picture = Decode(Compressed(TestCodec::PatchFrame(patches), 1).get());
    ASSERT_TRUE(picture);
    const medialib::UncompressedFrameFields& fields = *LibraryStateOf(picture.get()).uncompressed;
    EXPECT_EQ(fields.colorSpace, c.colorSpace);
    EXPECT_EQ(fields.width, c.width);
    EXPECT_EQ(fields.height, c.height);
    EXPECT_EQ(fields.altWidth, c.width);
    EXPECT_EQ(fields.altHeight, c.height);
    EXPECT_EQ(fields.strides[0], c.stride);
    EXPECT_EQ(BytesOf(picture.get()), Patched(static_cast<size_t>(c.stride * c.height), patches));
    const CodecCall* call = FindCall(codec.Calls(), ICM_DECOMPRESS);
    ASSERT_TRUE(call);
    // The codec writes straight into the buffer of the picture that is delivered.
    EXPECT_EQ(call->decompress->lpOutput, BufferOf(picture.get()));
    EXPECT_EQ(Fields(call->output), Fields(Header(c.width, c.height, c.only24Bit ? 24 : 32, BI_RGB,
                                                  static_cast<DWORD>(c.stride * c.height))));
    EXPECT_EQ(m_codec->StopDecoder(), S_OK);
  }
}

TEST_F(ExternalCodecDecoderTest, FramesOtherThanKeyFramesAreFlaggedAndTheInputHeaderGrows) {
  // A keyFrame value of 1 leaves the flag off; 2 is flagged just like 0. The sizeImage is the
  // larger of its last value and the frame's length: 96, then 200, still 200 after a frame of 150
  // bytes, then 300.
  struct Frame {
    size_t length;
    LONG keyFrame;
    DWORD flags;      // of ICDecompress
    DWORD sizeImage;  // of the input header handed with the frame
  };
  // The header starts at 24-bit size (96 bytes for 8 x 4) and never shrinks.
  const Frame frames[] = {
      {10, 1, 0, 96},
      {200, 0, ICDECOMPRESS_NOTKEYFRAME, 200},
      {150, 2, ICDECOMPRESS_NOTKEYFRAME, 200},
      {300, 1, 0, 300},
  };
  TestCodec& codec = Install(Decompressor());
  UseFormat(DecoderFormat());
  ASSERT_EQ(m_codec->StartDecoder(), S_OK);
  // Kept until the checks below, which compare the recorded input pointers with these buffers; a
  // frame released earlier could give its address to a later one.
  std::vector<ComPtr<ICompressedVideoFrame>> inputs;
  for (const Frame& f : frames) {
    std::vector<BYTE> bytes = TestCodec::PatchFrame({});
    bytes.resize(f.length, 0xEE);
    inputs.push_back(Compressed(bytes, f.keyFrame));
    ASSERT_TRUE(Decode(inputs.back().get()));
  }
  for (size_t n = 0; n < std::size(frames); ++n) {
    SCOPED_TRACE(n);
    const CodecCall* call = FindCall(codec.Calls(), ICM_DECOMPRESS, n);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->decompress->dwFlags, frames[n].flags);
    EXPECT_EQ(call->decompress->lpInput, BufferOf(inputs[n].get()));
    EXPECT_EQ(Fields(call->input), Fields(Header(8, 4, 24, kFourcc, frames[n].sizeImage)));
  }
}

// Decoders may update in place only what changed, relying on the output picture to hold
// the previous one: every frame starts as the picture before it, until a new start.
TEST_F(ExternalCodecDecoderTest, EachFrameStartsFromThePreviousPictureOfTheRun) {
  Install(Decompressor());
  UseFormat(DecoderFormat());
  const size_t size = 8 * 4 * 4;
  const std::vector<Patch> first = {{0, {0xAA, 0xAA, 0xAA, 0xAA}}};
  // The patch at offset 2 falls inside the first frame's four bytes, so bytes 0 to 3 must read AA
  // AA B0 AA: old picture and new patch together.
  const std::vector<Patch> second = {{8, {0xBB, 0xBB}}, {2, {0xB0}}};
  const std::vector<Patch> third = {{16, {0xCC}}};

  ASSERT_EQ(m_codec->StartDecoder(), S_OK);
  const ComPtr<IMediaData> one = Decode(Compressed(TestCodec::PatchFrame(first), 1).get());
  const ComPtr<IMediaData> two = Decode(Compressed(TestCodec::PatchFrame(second), 0).get());
  ASSERT_TRUE(one && two);
  EXPECT_EQ(BytesOf(one.get()), Patched(size, first)) << "the first frame of a run starts blank";
  std::vector<Patch> both = first;
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(BytesOf(two.get()), Patched(size, both));
  EXPECT_NE(BufferOf(one.get()), BufferOf(two.get()));
  EXPECT_EQ(BytesOf(one.get()), Patched(size, first)) << "a delivered frame keeps its picture";

  // Changing a delivered frame does not change what the next one starts from.
  BufferOf(two.get())[20] = 0x11;
  const ComPtr<IMediaData> three = Decode(Compressed(TestCodec::PatchFrame(third), 0).get());
  // Byte 20 is in no patch, so the expected picture has zero there; 0x11 would show that the third
  // frame started from the delivered buffer.
  both.insert(both.end(), third.begin(), third.end());
  EXPECT_EQ(BytesOf(three.get()), Patched(size, both));

  struct Restart {
    const char* name;
    std::function<void()> restart;
  };
  const Restart restarts[] = {
      {"StartDecoder", [this] { EXPECT_EQ(m_codec->StartDecoder(), S_OK); }},
      {"StopDecoder, StartDecoder",
       [this] {
         EXPECT_EQ(m_codec->StopDecoder(), S_OK);
         EXPECT_EQ(m_codec->StartDecoder(), S_OK);
       }},
  };
  for (const Restart& r : restarts) {
    SCOPED_TRACE(r.name);
    r.restart();
    // Although it is not sent as a key frame, it must start blank: bytes 0 to 3, patched before
    // the restart, are expected to be zero again.
    const ComPtr<IMediaData> fresh = Decode(Compressed(TestCodec::PatchFrame(third), 0).get());
    EXPECT_EQ(BytesOf(fresh.get()), Patched(size, third));
  }
}

// Error 7 answers a call while idle; error 8 answers a missing input, an input that is not a
// compressed frame, or a null result pointer. Where there is a result pointer, it stays empty
// after the failure.
TEST_F(ExternalCodecDecoderTest, DecodeFrameWantsACompressedFrameWhileDecoding) {
  Install(Decompressor());
  UseFormat(DecoderFormat());
  ComPtr<IUnknown> picture;
  EXPECT_TRUE(IsCodecError(m_codec->DecodeFrame(0, Compressed({1}, 1).get(), picture.put()), 7)) << "idle";
  EXPECT_FALSE(picture);
  ASSERT_EQ(m_codec->StartDecoder(), S_OK);
  const ComPtr<IUncompressedVideoFrame> notCompressed = Picture(8, 4, 0);
  for (IUnknown* input : {static_cast<IUnknown*>(nullptr), static_cast<IUnknown*>(notCompressed.get())}) {
    EXPECT_TRUE(IsCodecError(m_codec->DecodeFrame(0, input, picture.put()), 8));
    EXPECT_FALSE(picture);
  }
  EXPECT_TRUE(IsCodecError(m_codec->DecodeFrame(0, Compressed({1}, 1).get(), nullptr), 8));
}

// Both stops close the handle of a decoding object, but just StopDecoder tells the codec that
// decompression ends. After StopEncoder the codec sees DRV_CLOSE with no ICM_DECOMPRESS_END before
// it.
TEST_F(ExternalCodecDecoderTest, StopsEndDecompressionOnlyWhileDecodingAndCloseTheCodec) {
  struct Case {
    const char* name;
    std::function<void(ITeloExternalCodec*)> stop;
    std::vector<UINT> messages;
  };
  const Case cases[] = {
      {"StopDecoder", [](ITeloExternalCodec* c) { EXPECT_EQ(c->StopDecoder(), S_OK); },
       {ICM_DECOMPRESS_END, DRV_CLOSE, DRV_DISABLE, DRV_FREE}},
      {"StopEncoder", [](ITeloExternalCodec* c) { EXPECT_EQ(c->StopEncoder(), S_OK); },
       {DRV_CLOSE, DRV_DISABLE, DRV_FREE}},
  };
  TestCodec& codec = Install(Decompressor());
  UseFormat(DecoderFormat());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(m_codec->StartDecoder(), S_OK);
    // Drops what the start recorded, since the whole message list is compared below.
    codec.ClearCalls();
    c.stop(m_codec.get());
    EXPECT_EQ(codec.Messages(), c.messages);
    EXPECT_EQ(Status(), ExternalCodecStatus_Idle);
    EXPECT_EQ(codec.Opens(), codec.Closes());
  }
  // Releasing the object stops the encoder first, which closes the handle of either.
  ASSERT_EQ(m_codec->StartDecoder(), S_OK);
  m_codec = nullptr;
  m_transform = nullptr;
  EXPECT_EQ(codec.Opens(), codec.Closes());
}

}  // namespace
}  // namespace telo::test

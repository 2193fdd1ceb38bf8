// Encoding through a test codec: what the external codec hands Video for Windows when it
// starts, compresses and stops, checked against what the codec recorded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "ExternalCodecFixture.h"
#include "StateFormat.h"

namespace telo::test {
namespace {

using ::testing::ElementsAre;

constexpr DWORD kFourcc = Fourcc("TSEC");
constexpr DWORD kPictureBytes = 3 * 8 * 4;  // 24-bit rows of 8 pixels, packed

static_assert(sizeof(void*) != 4 || sizeof(ICCOMPRESSFRAMES) == 64, "the 32-bit structure is 64 bytes");

// The default flags announce quality support; some tests change them to see what the external
// codec does without it or with fast temporal compression.
CodecBehaviour Compressor(DWORD flags = VIDCF_QUALITY) {
  CodecBehaviour b;
  b.fourcc = kFourcc;
  b.flags = flags;
  return b;
}

const std::vector<int64_t> kInputHeader = Fields(Header(8, 4, 24, BI_RGB, kPictureBytes));
// The format the codec itself names. The FourCC and the frame size already stand in it when
// ICM_COMPRESS_GET_SIZE is sent, and the later messages carry the same header.
const std::vector<int64_t> kOutputHeader = Fields(Header(8, 4, 24, kFourcc, TestCodec::kMaxFrameBytes));

// The pointers go into the codec's own record, so they must be fetched again once more frames are
// compressed or the calls are cleared; a growing vector moves its elements.
std::vector<const CodecCall*> CompressCalls(const TestCodec& codec) {
  std::vector<const CodecCall*> calls;
  for (const CodecCall& call : codec.Calls()) {
    if (call.msg == ICM_COMPRESS) calls.push_back(&call);
  }
  return calls;
}

using ExternalCodecEncoderTest = ExternalCodecTest;

// The format is asked for in two steps, first with no output to learn its length, then with a
// buffer to be filled in. The size and begin messages carry that finished header, so they have to
// come after it.
TEST_F(ExternalCodecEncoderTest, StartNegotiatesTheFormatsAndBeginsCompressing) {
  TestCodec& codec = Install(Compressor());
  UseFormat({});
  ASSERT_EQ(m_codec->StartEncoder(), S_OK);

  const std::vector<CodecCall>& calls = codec.Calls();
  EXPECT_THAT(CodecMessages(calls),
              ElementsAre(ICM_COMPRESS_QUERY, ICM_COMPRESS_GET_FORMAT, ICM_COMPRESS_GET_FORMAT, ICM_GETINFO,
                          ICM_COMPRESS_GET_SIZE, ICM_COMPRESS_FRAMES_INFO, ICM_COMPRESS_BEGIN));
  const CodecCall* open = FindCall(calls, DRV_OPEN);
  ASSERT_TRUE(open && open->open);
  EXPECT_EQ(open->open->fccType, ICTYPE_VIDEO);
  EXPECT_EQ(open->open->fccHandler, kFourcc);
  EXPECT_EQ(open->open->dwFlags, static_cast<DWORD>(ICMODE_COMPRESS));

  const CodecCall* query = FindCall(calls, ICM_COMPRESS_QUERY);
  EXPECT_EQ(Fields(query->input), kInputHeader);
  EXPECT_EQ(query->param2, 0) << "no output format";
  const CodecCall* sizeQuestion = FindCall(calls, ICM_COMPRESS_GET_FORMAT, 0);
  const CodecCall* fill = FindCall(calls, ICM_COMPRESS_GET_FORMAT, 1);
  EXPECT_EQ(Fields(sizeQuestion->input), kInputHeader);
  EXPECT_EQ(sizeQuestion->param2, 0);
  EXPECT_EQ(Fields(fill->input), kInputHeader);
  EXPECT_NE(fill->param2, 0);
  for (const UINT msg : {ICM_COMPRESS_GET_SIZE, ICM_COMPRESS_BEGIN}) {
    const CodecCall* call = FindCall(calls, msg);
    EXPECT_EQ(Fields(call->input), kInputHeader) << msg;
    EXPECT_EQ(Fields(call->output), kOutputHeader) << msg;
  }

  EXPECT_EQ(Status(), ExternalCodecStatus_Encoding);
  EXPECT_EQ(FramesCount(), 0);
  // Preset to true so that an untouched variable fails the checks: an encoding object offers
  // neither direction.
  VARIANT_BOOL encoder = VARIANT_TRUE, decoder = VARIANT_TRUE;
  EXPECT_EQ(m_codec->get_IsEncoderAvailable(&encoder), S_OK);
  EXPECT_EQ(m_codec->get_IsDecoderAvailable(&decoder), S_OK);
  EXPECT_EQ(encoder, VARIANT_FALSE);
  EXPECT_EQ(decoder, VARIANT_FALSE);
}

// Rates near the NTSC ones become fractions over 1001, the others are the rate times 1000 over
// 1000: 12.5 gives 12500/1000, and 29.97 gives 30000/1001, about 29.97003. Without VIDCF_QUALITY
// the quality is 0 in the frames info, in the caller's format and in the compress call alike.
TEST_F(ExternalCodecEncoderTest, FramesInfoCarriesRateQualityDataRateAndKeyRate) {
  struct Case {
    const char* name;
    double frameRate;
    DWORD flags;
    DWORD rate;
    DWORD scale;
    LONG quality;  // lQuality, and the format's quality afterwards
  };
  const Case cases[] = {
      {"25", 25.0, VIDCF_QUALITY, 25000, 1000, 7500},
      {"29.97", 29.97, VIDCF_QUALITY, 30000, 1001, 7500},
      {"30000/1001", 30000.0 / 1001.0, VIDCF_QUALITY, 30000, 1001, 7500},
      {"23.976", 23.976, VIDCF_QUALITY, 24000, 1001, 7500},
      {"24000/1001", 24000.0 / 1001.0, VIDCF_QUALITY, 24000, 1001, 7500},
      {"30", 30.0, VIDCF_QUALITY, 30000, 1000, 7500},
      {"12.5 without quality", 12.5, 0, 12500, 1000, 0},
      {"29.97 without quality", 29.97, VIDCF_FASTTEMPORALC, 30000, 1001, 0},
  };
  TestCodec& codec = Install(Compressor());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An installed codec can be changed between starts, because a start asks for the codec's
    // information anew.
    codec.Behaviour().flags = c.flags;
    FormatValues values;
    values.frameRate = c.frameRate;
    // 800007 / 8 = 100000.875, so the expected 100000 shows that the data rate is cut, not rounded
    // up.
    values.bitRate = 800007;
    values.keyFrameInterval = 24;
    const ComPtr<ICodecVideoFormat> format = UseFormat(values);
    codec.ClearCalls();
    ASSERT_EQ(m_codec->StartEncoder(), S_OK);
    const CodecCall* call = FindCall(codec.Calls(), ICM_COMPRESS_FRAMES_INFO);
    ASSERT_TRUE(call && call->framesInfo);
    EXPECT_EQ(call->param2, static_cast<LPARAM>(sizeof(ICCOMPRESSFRAMES)));
    const ICCOMPRESSFRAMES& f = *call->framesInfo;
    EXPECT_EQ(f.dwRate, c.rate);
    EXPECT_EQ(f.dwScale, c.scale);
    EXPECT_EQ(f.lQuality, c.quality);
    EXPECT_EQ(f.lDataRate, 100000) << "bytes per second, rounded down";
    EXPECT_EQ(f.lKeyRate, 24);
    EXPECT_EQ(f.lStartFrame, 0);
    EXPECT_EQ(f.lFrameCount, 0x0FFFFFFF);
    EXPECT_EQ(f.dwFlags, 0u);
    EXPECT_EQ(f.lpbiOutput, nullptr);
    EXPECT_EQ(f.lOutput, 0);
    EXPECT_EQ(f.lpbiInput, nullptr);
    EXPECT_EQ(f.lInput, 0);
    EXPECT_EQ(f.dwOverheadPerFrame, 0u);
    EXPECT_EQ(f.dwReserved2, 0u);
    EXPECT_EQ(f.GetData, nullptr);
    EXPECT_EQ(f.PutData, nullptr);
    // The codec keeps the caller's format object, so the caller sees the quality it got.
    LONG quality = -1;
    EXPECT_EQ(format->get_Quality(&quality), S_OK);
    EXPECT_EQ(quality, c.quality);
    const ComPtr<IUncompressedVideoFrame> picture = Picture(8, 4, 0);
    Encode(picture.get());
    const std::vector<const CodecCall*> compressed = CompressCalls(codec);
    ASSERT_EQ(compressed.size(), 1u);
    EXPECT_EQ(compressed[0]->compress->dwQuality, static_cast<DWORD>(c.quality));
    EXPECT_EQ(m_codec->StopEncoder(), S_OK);
  }
}

TEST_F(ExternalCodecEncoderTest, CodecStateBytesGoToTheCodecFirst) {
  TestCodec& codec = Install(Compressor());
  // The filled state has to come first. The encoder is not stopped between the passes, so the
  // second start ends the running compression before anything else, and messages[0] would no
  // longer be ICM_SETSTATE.
  for (const std::vector<BYTE>& state : {std::vector<BYTE>{9, 8, 7, 6, 5}, std::vector<BYTE>{}}) {
    SCOPED_TRACE(state.size());
    const ComPtr<StateFormat> format = StateFormat::Make(state);
    ASSERT_TRUE(format);
    ASSERT_EQ(format->SetDefaults(), S_OK);
    ASSERT_EQ(format->put_FourCC(static_cast<LONG>(kFourcc)), S_OK);
    ASSERT_EQ(m_codec->put_videoFormat(static_cast<ICodecVideoFormat*>(format.get())), S_OK);
    codec.ClearCalls();
    ASSERT_EQ(m_codec->StartEncoder(), S_OK);
    const std::vector<UINT> messages = CodecMessages(codec.Calls());
    ASSERT_FALSE(messages.empty());
    if (state.empty()) {
      // An empty state sends no message at all; the calls were cleared above, so the one from the
      // first pass cannot be found here.
      EXPECT_EQ(FindCall(codec.Calls(), ICM_SETSTATE), nullptr);
      continue;
    }
    EXPECT_EQ(messages[0], static_cast<UINT>(ICM_SETSTATE));
    const CodecCall* call = FindCall(codec.Calls(), ICM_SETSTATE);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->param2, 5);
    EXPECT_EQ(call->state, state);
  }
}

// Where the codec refuses the input or gives no usable format, the start returns S_OK and leaves
// the object idle; a failure to open, or one from ICM_GETINFO onwards, gives error 5. In neither
// case does the start close a handle it has opened, so a StopEncoder has to follow.
TEST_F(ExternalCodecEncoderTest, CodecsThatRefuseAStepLeaveTheObjectIdle) {
  struct Case {
    const char* name;
    std::function<void(CodecBehaviour&)> change;
    int error;  // 0: the start succeeds, idle, with the handle open until the next stop
  };
  const Case cases[] = {
      {"does not open", [](CodecBehaviour& b) { b.refuseOpen = true; }, 5},
      {"no codec has the FourCC", [](CodecBehaviour& b) { b.fourcc = Fourcc("TSNO"); }, 5},
      {"refuses 24-bit input", [](CodecBehaviour& b) { b.refuse24BitInput = true; }, 0},
      {"names no output format", [](CodecBehaviour& b) { b.formatBytes = 0; }, 0},
      {"names a format shorter than a header", [](CodecBehaviour& b) { b.formatBytes = 20; }, 0},
      {"does not fill in the format", [](CodecBehaviour& b) { b.refused = {ICM_COMPRESS_GET_FORMAT}; }, 0},
      {"gives no information", [](CodecBehaviour& b) { b.refused = {ICM_GETINFO}; }, 5},
      {"announces no frame size", [](CodecBehaviour& b) { b.refused = {ICM_COMPRESS_GET_SIZE}; }, 5},
      {"refuses to begin", [](CodecBehaviour& b) { b.refused = {ICM_COMPRESS_BEGIN}; }, 5},
  };
  UseFormat({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodecBehaviour behaviour = Compressor();
    c.change(behaviour);
    // Leaves with the pass, so rows that share the FourCC do not meet each other's codec.
    TestCodec codec(behaviour);
    ASSERT_TRUE(codec.Install());
    const HRESULT hr = m_codec->StartEncoder();
    if (c.error)
      EXPECT_TRUE(IsCodecError(hr, c.error));
    else
      EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Status(), ExternalCodecStatus_Idle);
    // The codec named TSNO is not opened, as the start looks for TSEC; its balance is then 0.
    const bool opened = !behaviour.refuseOpen && behaviour.fourcc == kFourcc;
    EXPECT_EQ(codec.Opens() - codec.Closes(), opened ? 1 : 0) << "the handle stays open until the next stop";
    ComPtr<IUnknown> result;
    const ComPtr<IUncompressedVideoFrame> picture = Picture(8, 4, 0);
    // Encoding while idle is no error: it returns S_OK and an empty result, where DecodeFrame in
    // the same state returns error 7.
    EXPECT_EQ(m_codec->EncodeFrame(0, picture.get(), result.put()), S_OK);
    EXPECT_FALSE(result) << "nothing is compressed while idle";
    EXPECT_EQ(m_codec->StopEncoder(), S_OK);
    EXPECT_EQ(codec.Opens(), codec.Closes());
    EXPECT_EQ(FindCall(codec.Calls(), ICM_COMPRESS), nullptr);
    EXPECT_EQ(FindCall(codec.Calls(), ICM_COMPRESS_END), nullptr) << "compression never began";
  }
}

// The output format is as long as its header and colour table say, but holds no more of
// it than the codec wrote.
TEST_F(ExternalCodecEncoderTest, OutputFormatKeepsTheColourTableTheCodecWrote) {
  const std::vector<BYTE> colours = {1, 2, 3, 4, 5, 6, 7, 8};
  UseFormat({});
  // The full length is 40 bytes of header plus 2 colours of 4 bytes, 48 in all. A codec that
  // writes 44 has delivered one colour, and the bytes of the second must then be zero.
  for (const LRESULT written : {LRESULT{48}, LRESULT{44}}) {
    SCOPED_TRACE(written);
    CodecBehaviour behaviour = Compressor();
    behaviour.formatColours = colours;
    behaviour.formatBytes = written;
    TestCodec codec(behaviour);
    ASSERT_TRUE(codec.Install());
    ASSERT_EQ(m_codec->StartEncoder(), S_OK);
    BITMAPINFOHEADER header = Header(8, 4, 24, kFourcc, TestCodec::kMaxFrameBytes);
    header.biClrUsed = 2;
    std::vector<BYTE> expected(reinterpret_cast<const BYTE*>(&header), reinterpret_cast<const BYTE*>(&header + 1));
    expected.insert(expected.end(), colours.begin(), colours.begin() + (written - 40));
    expected.resize(48, 0);
    for (const UINT msg : {ICM_COMPRESS_GET_SIZE, ICM_COMPRESS_BEGIN}) {
      const CodecCall* call = FindCall(codec.Calls(), msg);
      ASSERT_TRUE(call);
      EXPECT_EQ(call->outputFormat, expected) << msg;
    }
    EXPECT_EQ(m_codec->StopEncoder(), S_OK);
  }
}

TEST_F(ExternalCodecEncoderTest, EncodeFrameCompressesWhatTheTransformHandsBack) {
  TestCodec& codec = Install(Compressor());
  UseFormat({});
  ASSERT_EQ(m_codec->StartEncoder(), S_OK);
  // The start sets one target on the transform, before the first frame arrives.
  ASSERT_EQ(m_transform->targets.size(), 1u);
  const ComPtr<IUncompressedVideoFrame> picture = Picture(8, 4, 1);
  codec.ClearCalls();

  const ComPtr<IMediaData> result = Encode(picture.get());
  ASSERT_TRUE(result);
  ASSERT_EQ(m_transform->inputs.size(), 1u);
  EXPECT_EQ(m_transform->inputs[0], static_cast<IUnknown*>(picture.get()));
  EXPECT_THAT(CodecMessages(codec.Calls()), ElementsAre(ICM_COMPRESS));
  const CodecCall& call = *CompressCalls(codec)[0];
  const ICCOMPRESS& c = *call.compress;
  EXPECT_EQ(c.dwFlags, static_cast<DWORD>(ICCOMPRESS_KEYFRAME)) << "the first frame of the object's life";
  EXPECT_EQ(Fields(call.input), kInputHeader);
  EXPECT_EQ(Fields(call.output), kOutputHeader);
  // The test transform hands back the frame it was given, so the codec reads straight from the
  // caller's picture, and it writes straight into the buffer of the result.
  EXPECT_EQ(c.lpInput, BufferOf(picture.get()));
  EXPECT_EQ(c.lpOutput, BufferOf(result.get()));
  EXPECT_NE(c.lpckid, nullptr);
  EXPECT_NE(c.lpdwFlags, nullptr);
  EXPECT_EQ(c.lFrameNum, 0);
  EXPECT_EQ(c.dwFrameSize, static_cast<DWORD>(TestCodec::kMaxFrameBytes));
  EXPECT_EQ(c.dwQuality, 7500u);
  EXPECT_EQ(c.lpbiPrev, nullptr);
  EXPECT_EQ(c.lpPrev, nullptr);

  // The expected bytes are made from the FourCC, the frame number 0 and the 96 picture bytes, the
  // same values the codec should have received.
  EXPECT_EQ(BytesOf(result.get()), TestCodec::ExpectedFrame(kFourcc, 0, BufferOf(picture.get()), kPictureBytes));
  ComPtr<ICompressedVideoFrame> frame;
  ASSERT_EQ(result.QueryTo(frame), S_OK);
  LONG key = 0;
  EXPECT_EQ(frame->get_KeyFrame(&key), S_OK);
  EXPECT_EQ(key, 1);
  EXPECT_EQ(LibraryStateOf(frame.get()).compressed->fourCC, static_cast<LONG>(kFourcc));
  EXPECT_EQ(FramesCount(), 1);
}

// The counter runs on across starts; frames between key frames go with the frame
// compressed before them, which a new start has dropped.
TEST_F(ExternalCodecEncoderTest, KeyFramesFollowTheCounterAcrossStarts) {
  // Interval 0 makes all frames key frames; 12 gives frames 0, 12 and 24; 5 gives 0, 5, 10, 15, 20
  // and 25. The restart at 13 falls on no multiple of 12 or 5, so it yields a frame that is not
  // requested as a key frame and yet has no predecessor.
  TestCodec& codec = Install(Compressor());
  for (const LONG interval : {0, 12, 5}) {
    SCOPED_TRACE(interval);
    // A new object starts its counter at 0; the old one would carry on from 26.
    NewCodec();
    FormatValues values;
    values.keyFrameInterval = interval;
    UseFormat(values);
    codec.ClearCalls();
    // Held to the end of the pass, since the recorded lpPrev pointers are compared with the
    // buffers of these pictures.
    std::vector<ComPtr<IUncompressedVideoFrame>> pictures;
    std::vector<ComPtr<IMediaData>> results;
    for (LONG n = 0; n < 26; ++n) {
      if (n == 0 || n == 13) {
        ASSERT_EQ(m_codec->StartEncoder(), S_OK);
      }
      pictures.push_back(Picture(8, 4, static_cast<BYTE>(n)));
      results.push_back(Encode(pictures.back().get()));
      ASSERT_TRUE(results.back());
      // While idle the count reads 0, but the number underneath is kept: after the stop at n = 12
      // the next frame brings it to 14, not 1.
      EXPECT_EQ(FramesCount(), n + 1);
      if (n == 12) {
        EXPECT_EQ(m_codec->StopEncoder(), S_OK);
      }
    }
    const std::vector<const CodecCall*> calls = CompressCalls(codec);
    ASSERT_EQ(calls.size(), 26u);
    for (LONG n = 0; n < 26; ++n) {
      SCOPED_TRACE(n);
      const ICCOMPRESS& c = *calls[static_cast<size_t>(n)]->compress;
      const bool key = interval == 0 || n % interval == 0;
      // With intervals 12 and 5, frame 13 still gets the input header in lpbiPrev, but its lpPrev
      // is null, and the codec then marks its output as a key frame though none was requested. The
      // delivered frame's KeyFrame value follows that answer, not the request.
      const bool previous = !key && n != 13;
      EXPECT_EQ(c.lFrameNum, n);
      EXPECT_EQ(c.dwFlags, key ? static_cast<DWORD>(ICCOMPRESS_KEYFRAME) : 0u);
      EXPECT_EQ(c.lpbiPrev != nullptr, !key) << "the input format goes along with every frame but key frames";
      if (c.lpbiPrev) {
        EXPECT_EQ(Fields(calls[static_cast<size_t>(n)]->previous), kInputHeader);
      }
      EXPECT_EQ(c.lpPrev, previous ? BufferOf(pictures[static_cast<size_t>(n - 1)].get()) : nullptr);
      ComPtr<ICompressedVideoFrame> frame;
      ASSERT_EQ(results[static_cast<size_t>(n)].QueryTo(frame), S_OK);
      LONG keyFrame = -1;
      EXPECT_EQ(frame->get_KeyFrame(&keyFrame), S_OK);
      EXPECT_EQ(keyFrame, previous ? 0 : 1) << "as the codec flagged it";
    }
    EXPECT_EQ(m_codec->StopEncoder(), S_OK);
  }
}

// VIDCF_FASTTEMPORALC says that the codec needs no previous frame from its caller, so both
// previous pointers stay null even for frames between key frames.
TEST_F(ExternalCodecEncoderTest, FastTemporalCodecsAreNeverGivenThePreviousFrame) {
  TestCodec& codec = Install(Compressor(VIDCF_QUALITY | VIDCF_FASTTEMPORALC));
  UseFormat({});
  ASSERT_EQ(m_codec->StartEncoder(), S_OK);
  std::vector<ComPtr<IUncompressedVideoFrame>> pictures;
  for (BYTE n = 0; n < 3; ++n) {
    pictures.push_back(Picture(8, 4, n));
    ASSERT_TRUE(Encode(pictures.back().get()));
  }
  const std::vector<const CodecCall*> calls = CompressCalls(codec);
  ASSERT_EQ(calls.size(), 3u);
  // Frame 0 is left out because a key frame carries no previous picture anyway.
  for (size_t n = 1; n < 3; ++n) {
    EXPECT_EQ(calls[n]->compress->dwFlags, 0u) << n;
    EXPECT_EQ(calls[n]->compress->lpbiPrev, nullptr) << n;
    EXPECT_EQ(calls[n]->compress->lpPrev, nullptr) << n;
  }
}

// Some MPEG-4 compressors answer a dropped frame with the one byte 0x7F: the frame keeps
// the length the output format held, and later frames are compressed without a size limit.
TEST_F(ExternalCodecEncoderTest, DropMarkersOfMpeg4CodecsKeepTheOldLengthAndLiftTheLimit) {
  // The FourCC is matched byte for byte: DX50 and XVID count in all upper or all lower case, the
  // mixed Xvid does not, and neither does DIVX. For those two the one byte is an ordinary frame of
  // length 1.
  struct Case {
    DWORD fourcc;
    bool marker;
  };
  const Case cases[] = {
      {Fourcc("DX50"), true}, {Fourcc("dx50"), true}, {Fourcc("XVID"), true},
      {Fourcc("xvid"), true}, {Fourcc("DIVX"), false}, {Fourcc("Xvid"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.fourcc), 4));
    CodecBehaviour behaviour = Compressor();
    behaviour.fourcc = c.fourcc;
    behaviour.frames = FrameKind::DropMarker;
    TestCodec codec(behaviour);
    ASSERT_TRUE(codec.Install());
    FormatValues values;
    values.fourcc = c.fourcc;
    UseFormat(values);
    ASSERT_EQ(m_codec->StartEncoder(), S_OK);
    const ComPtr<IUncompressedVideoFrame> picture = Picture(8, 4, 0);
    const ComPtr<IMediaData> first = Encode(picture.get());
    const ComPtr<IMediaData> second = Encode(picture.get());
    ASSERT_TRUE(first && second);
    LONG length = 0;
    EXPECT_EQ(first->get_DataSize(&length), S_OK);
    EXPECT_EQ(length, c.marker ? static_cast<LONG>(TestCodec::kMaxFrameBytes) : 1);
    const std::vector<const CodecCall*> calls = CompressCalls(codec);
    ASSERT_EQ(calls.size(), 2u);
    // A frame size of 0 sets the codec no limit. The header's biSizeImage keeps the announced size
    // all the same, so the two must not be taken from one value.
    EXPECT_EQ(calls[1]->compress->dwFrameSize, c.marker ? 0u : static_cast<DWORD>(TestCodec::kMaxFrameBytes));
    EXPECT_EQ(calls[1]->output->biSizeImage, static_cast<DWORD>(TestCodec::kMaxFrameBytes));

    // A new start asks the codec again.
    ASSERT_EQ(m_codec->StartEncoder(), S_OK);
    // The object was not stopped in between: the second StartEncoder alone brings the limit back.
    ASSERT_TRUE(Encode(picture.get()));
    EXPECT_EQ(CompressCalls(codec).back()->compress->dwFrameSize, static_cast<DWORD>(TestCodec::kMaxFrameBytes));
    EXPECT_EQ(m_codec->StopEncoder(), S_OK);
  }
}

// The codec writes each frame's length into the output format; every frame must see the
// length the codec reported at the start.
TEST_F(ExternalCodecEncoderTest, EveryFrameSeesTheOutputFormatAsTheCodecReportedIt) {
  CodecBehaviour behaviour = Compressor();
  behaviour.frames = FrameKind::Empty;
  TestCodec& codec = Install(behaviour);
  UseFormat({});
  ASSERT_EQ(m_codec->StartEncoder(), S_OK);
  const ComPtr<IUncompressedVideoFrame> picture = Picture(8, 4, 0);
  for (int n = 0; n < 3; ++n) {
    const ComPtr<IMediaData> result = Encode(picture.get());
    ASSERT_TRUE(result);
    LONG length = -1;
    EXPECT_EQ(result->get_DataSize(&length), S_OK);
    EXPECT_EQ(length, 0);
  }
  // Had the length 0 of the first frame stayed in the header, the second and third frames would
  // have been handed a biSizeImage of 0 and would differ from kOutputHeader.
  for (const CodecCall* call : CompressCalls(codec)) EXPECT_EQ(Fields(call->output), kOutputHeader);
}

TEST_F(ExternalCodecEncoderTest, FailedCompressionReportsErrorFourAndCountsNoFrame) {
  TestCodec& codec = Install(Compressor());
  UseFormat({});
  ASSERT_EQ(m_codec->StartEncoder(), S_OK);
  const ComPtr<IUncompressedVideoFrame> picture = Picture(8, 4, 0);
  // Changed after the start, so the start succeeds and the compress call alone fails.
  codec.Behaviour().failCompress = true;
  ComPtr<IUnknown> result;
  EXPECT_TRUE(IsCodecError(m_codec->EncodeFrame(0, picture.get(), result.put()), 4));
  EXPECT_FALSE(result);
  EXPECT_EQ(FramesCount(), 0);
  EXPECT_EQ(Status(), ExternalCodecStatus_Encoding) << "still encoding";

  codec.Behaviour().failCompress = false;
  ASSERT_TRUE(Encode(picture.get()));
  const std::vector<const CodecCall*> calls = CompressCalls(codec);
  ASSERT_EQ(calls.size(), 2u);
  // The failed frame used up no number, so the next one is again frame 0 and a key frame.
  EXPECT_EQ(calls[1]->compress->lFrameNum, 0);
  EXPECT_EQ(calls[1]->compress->dwFlags, static_cast<DWORD>(ICCOMPRESS_KEYFRAME));
}

TEST_F(ExternalCodecEncoderTest, ATransformThatHandsBackNothingReportsErrorTwo) {
  TestCodec& codec = Install(Compressor());
  UseFormat({});
  ASSERT_EQ(m_codec->StartEncoder(), S_OK);
  // With no picture from the transform there is nothing to compress, so the codec must not be
  // called.
  m_transform->handsBack = false;
  const ComPtr<IUncompressedVideoFrame> picture = Picture(8, 4, 0);
  ComPtr<IUnknown> result;
  EXPECT_TRUE(IsCodecError(m_codec->EncodeFrame(0, picture.get(), result.put()), 2));
  EXPECT_FALSE(result);
  EXPECT_EQ(FindCall(codec.Calls(), ICM_COMPRESS), nullptr);
}

// StopDecoder closes the handle of an encoding object without sending ICM_COMPRESS_END, and a
// second StartEncoder runs the full stop sequence before it opens the codec again.
TEST_F(ExternalCodecEncoderTest, StopsEndCompressionOnlyWhileEncodingAndCloseTheCodec) {
  struct Case {
    const char* name;
    std::function<void(ITeloExternalCodec*)> stop;
    std::vector<UINT> messages;
  };
  const Case cases[] = {
      {"StopEncoder", [](ITeloExternalCodec* c) { EXPECT_EQ(c->StopEncoder(), S_OK); },
       {ICM_COMPRESS_END, DRV_CLOSE, DRV_DISABLE, DRV_FREE}},
      {"StopDecoder", [](ITeloExternalCodec* c) { EXPECT_EQ(c->StopDecoder(), S_OK); },
       {DRV_CLOSE, DRV_DISABLE, DRV_FREE}},
      {"StartEncoder again", [](ITeloExternalCodec* c) { EXPECT_EQ(c->StartEncoder(), S_OK); },
       {ICM_COMPRESS_END, DRV_CLOSE, DRV_DISABLE, DRV_FREE}},
  };
  TestCodec& codec = Install(Compressor());
  UseFormat({});
  const ComPtr<IUncompressedVideoFrame> picture = Picture(8, 4, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(m_codec->StartEncoder(), S_OK);
    ASSERT_TRUE(Encode(picture.get()));
    codec.ClearCalls();
    c.stop(m_codec.get());
    std::vector<UINT> messages = codec.Messages();
    // The second start adds its own messages after the stop sequence, so just the front is
    // compared. The min keeps a list that is too short from being padded with zeros.
    messages.resize(std::min(messages.size(), c.messages.size()));
    EXPECT_EQ(messages, c.messages);
    // Closes the handle that the restart opened; after the other two rows the object is idle
    // already, and the call still returns S_OK.
    EXPECT_EQ(m_codec->StopEncoder(), S_OK);
    EXPECT_EQ(codec.Opens(), codec.Closes());
    EXPECT_EQ(FramesCount(), 0) << "idle";
  }
  // Releasing the object while it encodes ends compression too.
  ASSERT_EQ(m_codec->StartEncoder(), S_OK);
  // Must come before the references are dropped: the list is compared whole, and the start's
  // messages would still be in it.
  codec.ClearCalls();
  m_codec = nullptr;
  m_transform = nullptr;
  EXPECT_THAT(codec.Messages(), ElementsAre(ICM_COMPRESS_END, DRV_CLOSE, DRV_DISABLE, DRV_FREE));
}

}  // namespace
}  // namespace telo::test

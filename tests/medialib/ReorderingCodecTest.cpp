// VideoCodec over the reference backend for codings with configuration records (AVC1,
// HVC1), driven as reading drives them: a configuration, coded frames in decode order, the
// end of the stream; pictures held back and handed out in presentation order.
#include <string>

#include "MediaLibTest.h"
#include "support/ErrorObject.h"

namespace telo::test {
namespace {

const LONG kAvc1 = FourCC("AVC1");

// What the reference decoder echoes for a frame decoded under a configuration.
Bytes Echo(LONG fourCC, const Bytes& configuration, const Bytes& frame) {
  Bytes payload = {static_cast<BYTE>(configuration.size())};
  payload.insert(payload.end(), configuration.begin(), configuration.end());
  payload.insert(payload.end(), frame.begin(), frame.end());
  Bytes echo;
  for (uint32_t value : {static_cast<uint32_t>(fourCC), static_cast<uint32_t>(payload.size())})
    for (int i = 0; i < 4; ++i) echo.push_back(static_cast<BYTE>(value >> (8 * i)));
  return Concat(echo, payload);
}

// The frame bytes at the end of an echo: one byte here, naming the frame.
BYTE FrameOf(const Bytes& echo) { return echo.empty() ? 0 : echo.back(); }

class ReorderingCodecTest : public MediaLibTest {
 protected:
  static ComPtr<IVideoCodec> Decoder(LONG fourCC, LONG kind = CodecKind_H263) {
    ComPtr<IVideoCodec> codec = VideoCodecWithFormat(fourCC, 64, 48, 25.0);
    EXPECT_EQ(codec->put_CodecKind(kind), S_OK);
    EXPECT_EQ(codec->StartDecoding(), S_OK);
    return codec;
  }
  static HRESULT Configure(IVideoCodec* codec, const Bytes& record, LONG fourCC = kAvc1) {
    return codec->PushFrame(PushMode_Configuration, CompressedFrame(record, fourCC).get());
  }
  static HRESULT End(IVideoCodec* codec, LONG fourCC = kAvc1) {
    return codec->PushFrame(PushMode_EndOfStream, CompressedFrame({}, fourCC).get());
  }
  // The frame named `name` (its one byte), presented at `time`.
  static HRESULT Push(IVideoCodec* codec, BYTE name, double time, LONG fourCC = kAvc1) {
    return codec->PushFrame(PushMode_Frame, CompressedFrame({name}, fourCC, {time, 40.0}).get());
  }
  static std::vector<Bytes> PopAll(IVideoCodec* codec) {
    std::vector<Bytes> echoes;
    for (;;) {
      ComPtr<IUnknown> picture;
      const HRESULT hr = codec->PopFrame(picture.put());
      if (hr != S_OK) {
        EXPECT_EQ(hr, S_FALSE);
        EXPECT_FALSE(picture);
        return echoes;
      }
      echoes.push_back(BytesOf(picture.get()));
    }
  }
  static std::vector<BYTE> Names(const std::vector<Bytes>& echoes) {
    std::vector<BYTE> names;
    for (const Bytes& echo : echoes) names.push_back(FrameOf(echo));
    return names;
  }
};

TEST_F(ReorderingCodecTest, FramesBeforeAnyConfigurationAreRefused) {
  struct Case {
    const char* name;
    LONG fourCC;
    LONG kind;
  };
  const Case cases[] = {{"AVC1", kAvc1, CodecKind_H263},
                        {"HVC1", FourCC("HVC1"), CodecKind_H263},
                        {"no FourCC, H.264", 0, CodecKind_H264},
                        {"no FourCC, HEVC", 0, CodecKind_Hevc}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<IVideoCodec> codec = Decoder(c.fourCC, c.kind);
    TakeErrorObject();
    EXPECT_EQ(Push(codec.get(), 7, 0.0, c.fourCC), MediaError_NotConfigured);
    const ErrorObject error = TakeErrorObject();
    EXPECT_NE(error.description.find("no configuration"), std::string::npos) << error.description;
    EXPECT_EQ(End(codec.get(), c.fourCC), S_FALSE);
    EXPECT_TRUE(PopAll(codec.get()).empty());
    // Restarting forgets the configuration.
    ASSERT_EQ(Configure(codec.get(), {1}, c.fourCC), S_FALSE);
    EXPECT_EQ(Push(codec.get(), 7, 0.0, c.fourCC), S_FALSE);
    EXPECT_EQ(codec->StopDecoding(), S_OK);
    ASSERT_EQ(codec->StartDecoding(), S_OK);
    EXPECT_EQ(Push(codec.get(), 7, 0.0, c.fourCC), MediaError_NotConfigured);
  }
}

// I0 P3 B1 B2 in decode order: what comes out after each frame and at the end, by the
// depth the configuration's first byte gives (% 4).
TEST_F(ReorderingCodecTest, HoldsBackAsDeepAsTheConfigurationSaysAndHandsOutInPresentationOrder) {
  struct Case {
    BYTE first;
    std::vector<std::vector<BYTE>> afterEach;
    std::vector<BYTE> atEnd;
  };
  const Case cases[] = {
      {0, {{0}, {3}, {1}, {2}}, {}},
      {1, {{}, {0}, {1}, {2}}, {3}},
      {6, {{}, {}, {0}, {1}}, {2, 3}},
      {3, {{}, {}, {}, {0}}, {1, 2, 3}},
  };
  const BYTE decodeOrder[] = {0, 3, 1, 2};
  for (const Case& c : cases) {
    SCOPED_TRACE("first byte " + std::to_string(c.first));
    ComPtr<IVideoCodec> codec = Decoder(kAvc1);
    ASSERT_EQ(Configure(codec.get(), {c.first, 0xAA}), S_FALSE);
    for (size_t i = 0; i < 4; ++i) {
      const BYTE name = decodeOrder[i];
      EXPECT_EQ(Push(codec.get(), name, name * 40.0), c.afterEach[i].empty() ? S_FALSE : S_OK);
      EXPECT_EQ(Names(PopAll(codec.get())), c.afterEach[i]) << "after frame " << int(name);
    }
    EXPECT_EQ(End(codec.get()), c.atEnd.empty() ? S_FALSE : S_OK);
    const std::vector<Bytes> rest = PopAll(codec.get());
    EXPECT_EQ(Names(rest), c.atEnd);
    if (!rest.empty()) {
      EXPECT_EQ(rest.back(), Echo(kAvc1, {c.first, 0xAA}, {3}));
    }
    // Drained: nothing more, and a new stream starts at once.
    EXPECT_EQ(End(codec.get()), S_FALSE);
  }
}

// Each picture is stamped as the frame it echoes was, whatever order they come out in.
TEST_F(ReorderingCodecTest, EveryPictureCarriesTheTimingOfItsOwnFrame) {
  ComPtr<IVideoCodec> codec = Decoder(kAvc1);
  ASSERT_EQ(Configure(codec.get(), {2}), S_FALSE);
  struct Frame {
    BYTE name;
    double time, duration;
    VARIANT_BOOL discontinuity;
  };
  const Frame frames[] = {{10, 1000.5, 41.7, VARIANT_TRUE},
                          {13, 1125.625, 40.0, VARIANT_FALSE},
                          {11, 1041.75, 42.25, VARIANT_FALSE},
                          {12, 1083.0, 41.125, VARIANT_FALSE}};
  std::vector<Bytes> echoes;
  std::vector<ComPtr<IUnknown>> pictures;
  for (const Frame& f : frames) {
    const ComPtr<IUnknown> frame = CompressedFrame({f.name}, kAvc1, {f.time, f.duration});
    ComPtr<IMediaData> data;
    ASSERT_EQ(frame.QueryTo(data), S_OK);
    ASSERT_EQ(data->put_Discontinuity(f.discontinuity), S_OK);
    codec->PushFrame(PushMode_Frame, frame.get());
    for (ComPtr<IUnknown> picture; codec->PopFrame(picture.put()) == S_OK;) pictures.push_back(picture);
  }
  End(codec.get());
  for (ComPtr<IUnknown> picture; codec->PopFrame(picture.put()) == S_OK;) pictures.push_back(picture);
  ASSERT_EQ(pictures.size(), 4u);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const BYTE name = FrameOf(BytesOf(pictures[i].get()));
    EXPECT_EQ(name, static_cast<BYTE>(10 + i));
    const Frame& own = frames[name == 10 ? 0 : name == 13 ? 1 : name == 11 ? 2 : 3];
    ComPtr<IMediaData> data;
    ASSERT_EQ(pictures[i].QueryTo(data), S_OK);
    VARIANT_BOOL discontinuity = VARIANT_FALSE;
    EXPECT_EQ(data->get_Discontinuity(&discontinuity), S_OK);
    EXPECT_EQ(TimingOf(pictures[i].get()).time, own.time);
    EXPECT_EQ(TimingOf(pictures[i].get()).duration, own.duration);
    EXPECT_EQ(discontinuity, own.discontinuity);
  }
}

// A new configuration makes the decoder anew: what it held back is gone, and the pictures
// after it show the new one.
TEST_F(ReorderingCodecTest, ASecondConfigurationStartsAFreshDecoder) {
  ComPtr<IVideoCodec> codec = Decoder(kAvc1);
  const Bytes first = {2, 0x11}, second = {1, 0x22, 0x33};
  ASSERT_EQ(Configure(codec.get(), first), S_FALSE);
  EXPECT_EQ(Push(codec.get(), 1, 0.0), S_FALSE);
  EXPECT_EQ(Push(codec.get(), 2, 40.0), S_FALSE);
  EXPECT_EQ(Push(codec.get(), 3, 80.0), S_OK);  // a third: the earliest comes out
  ASSERT_EQ(Configure(codec.get(), second), S_FALSE);
  EXPECT_TRUE(PopAll(codec.get()).empty());     // not popped before: dropped
  EXPECT_EQ(Push(codec.get(), 4, 120.0), S_FALSE);
  EXPECT_EQ(End(codec.get()), S_OK);
  EXPECT_EQ(PopAll(codec.get()), std::vector<Bytes>{Echo(kAvc1, second, {4})});

  // The configuration's length is echoed, capped at 255 bytes.
  Bytes long_(300, 0x5A);
  long_[0] = 0;
  ASSERT_EQ(Configure(codec.get(), long_), S_FALSE);
  EXPECT_EQ(Push(codec.get(), 5, 160.0), S_OK);
  EXPECT_EQ(PopAll(codec.get()), std::vector<Bytes>{Echo(kAvc1, Bytes(long_.begin(), long_.begin() + 255), {5})});
}

// PushFrame first drops what was not popped, then queues what its frame gave; PopFrame
// hands them out one at a time, first first.
TEST_F(ReorderingCodecTest, PicturesWaitInOrderUntilTheNextPush) {
  ComPtr<IVideoCodec> codec = Decoder(kAvc1);
  ASSERT_EQ(Configure(codec.get(), {3}), S_FALSE);
  for (BYTE name : {2, 0, 1}) EXPECT_EQ(Push(codec.get(), name, name * 40.0), S_FALSE);
  ASSERT_EQ(End(codec.get()), S_OK);
  ComPtr<IUnknown> picture;
  ASSERT_EQ(codec->PopFrame(picture.put()), S_OK);
  EXPECT_EQ(FrameOf(BytesOf(picture.get())), 0);
  ASSERT_EQ(Configure(codec.get(), {3}), S_FALSE);
  EXPECT_EQ(codec->PopFrame(picture.put()), S_FALSE);
  EXPECT_FALSE(picture);

  // The same for pictures that come out at once: only the last push's wait.
  ComPtr<IVideoCodec> legacy = Decoder(FourCC("S263"));
  for (BYTE name : {1, 2}) EXPECT_EQ(Push(legacy.get(), name, 0.0, FourCC("S263")), S_OK);
  EXPECT_EQ(Names(PopAll(legacy.get())), std::vector<BYTE>{2});
}

// On the legacy FourCCs a configuration only makes the decoder anew and the end of the
// stream gives nothing; no configuration is needed or echoed.
TEST_F(ReorderingCodecTest, LegacyFourCCsTakeConfigurationAndEndAsRestarts) {
  const LONG s263 = FourCC("S263");
  ComPtr<IVideoCodec> codec = Decoder(s263);
  EXPECT_EQ(Push(codec.get(), 9, 0.0, s263), S_OK);
  EXPECT_EQ(Configure(codec.get(), {1, 2}, s263), S_FALSE);
  EXPECT_TRUE(PopAll(codec.get()).empty());
  EXPECT_EQ(Push(codec.get(), 9, 40.0, s263), S_OK);
  const Bytes plain = {0x53, 0x32, 0x36, 0x33, 1, 0, 0, 0, 9};
  EXPECT_EQ(PopAll(codec.get()), std::vector<Bytes>{plain});
  EXPECT_EQ(End(codec.get(), s263), S_FALSE);
  EXPECT_TRUE(PopAll(codec.get()).empty());
}

}  // namespace
}  // namespace telo::test

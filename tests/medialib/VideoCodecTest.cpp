// VideoCodec over the reference backend, driven as reading and writing drive it.
#include <algorithm>

#include "MediaLibTest.h"
#include "format/AvcConfiguration.h"

namespace telo::test {
namespace {


// Drives codec objects through the order a caller has to keep: give a format, start decoding or
// encoding, push a frame, pop what it yielded, stop. The reference decoder prefixes its input with
// the FourCC and length, and the reference encoder returns the I420 planes as they are, so the
// tests compare exact bytes rather than approximations. The helpers below read state, key flags,
// timing and encoder info back through the COM interfaces. Besides the bytes, the tests check each
// push's result: S_OK when something can be popped, S_FALSE when nothing came out.
class VideoCodecTest : public MediaLibTest {
 protected:
  static ComPtr<IVideoCodec> Codec(LONG fourCC, LONG width, LONG height, double frameRate) {
    return VideoCodecWithFormat(fourCC, width, height, frameRate);
  }
  static LONG CodecState(IVideoCodec* codec) {
    LONG state = -1;
    EXPECT_EQ(codec->get_State(&state), S_OK);
    return state;
  }
  // The encoder marks key frames 1 and the others 2. The -1 is left standing when the object is no
  // compressed frame, so it matches neither.
  static LONG KeyFlag(IUnknown* frame) {
    ComPtr<ICompressedVideoFrame> compressed;
    LONG key = -1;
    EXPECT_EQ(frame->QueryInterface(IID_ICompressedVideoFrame, compressed.put_void()), S_OK);
    if (compressed) {
      EXPECT_EQ(compressed->get_KeyFrame(&key), S_OK);
    }
    return key;
  }
  // Encodes `count` copies of one I420 frame; mode 1 for the frames in `forced`.
  static std::vector<LONG> KeyFlags(IVideoCodec* codec, int count, std::vector<int> forced = {}) {
    // Two by two I420 is 4 luma bytes and one byte each of U and V, which makes the 6. The codec
    // passed in needs a 2 by 2 format to match.
    const ComPtr<IUnknown> frame = UncompressedFrame(ColorSpace_I420, 2, 2, Bytes(6, 50));
    std::vector<LONG> flags;
    for (int i = 0; i < count; ++i) {
      const LONG mode = std::count(forced.begin(), forced.end(), i) ? 1 : 0;
      EXPECT_EQ(codec->PushFrame(mode, frame.get()), S_OK);
      ComPtr<IUnknown> out;
      EXPECT_EQ(codec->PopFrame(out.put()), S_OK);
      // A push that gave no frame is recorded as 0, which keeps the list at `count` entries, so a
      // mismatch still points at the right frame.
      flags.push_back(out ? KeyFlag(out.get()) : 0);
    }
    return flags;
  }
};

// What the encoder's info says: its delay and, when it has one, its record.
struct EncoderAnswers {
  // Both defaults are answers no test expects, so a getter that leaves them untouched fails the
  // comparison.
  double delay = -1;
  HRESULT configured = E_FAIL;
  Bytes record;
};

EncoderAnswers AnswersOf(IVideoCodec* codec) {
  EncoderAnswers answers;
  ComPtr<IEncoderInfo> info;
  EXPECT_EQ(codec->QueryInterface(IID_IEncoderInfo, info.put_void()), S_OK);
  if (!info) return answers;
  EXPECT_EQ(info->get_DecodeDelay(&answers.delay), S_OK);
  ComPtr<IUnknown> record;
  answers.configured = info->GetConfiguration(record.put());
  // The record pointer and the result have to agree: S_OK comes with an object, and any other
  // answer, such as S_FALSE for a codec without a record, leaves the pointer null.
  EXPECT_EQ(record.get() != nullptr, answers.configured == S_OK);
  if (record) answers.record = BytesOf(record.get());
  return answers;
}

struct OutFrame {
  Bytes bytes;
  LONG key = 0;
  double time = 0, duration = 0, decodeTime = 0;
};

// Every frame PopFrame has, in order.
std::vector<OutFrame> PopAll(IVideoCodec* codec) {
  std::vector<OutFrame> frames;
  for (;;) {
    ComPtr<IUnknown> out;
    // An error ends the loop just as S_FALSE does, so callers see a failure only as a list that is
    // too short and should check its size.
    if (codec->PopFrame(out.put()) != S_OK || !out) return frames;
    OutFrame frame;
    frame.bytes = BytesOf(out.get());
    ComPtr<ICompressedVideoFrame> compressed;
    ComPtr<IDecodeTime> decode;
    EXPECT_EQ(out.QueryTo(compressed), S_OK);
    EXPECT_EQ(out.QueryTo(decode), S_OK);
    if (compressed) compressed->get_KeyFrame(&frame.key);
    if (decode) decode->get_DecodeTime(&frame.decodeTime);
    frame.time = TimingOf(out.get()).time;
    frame.duration = TimingOf(out.get()).duration;
    frames.push_back(frame);
  }
}

// The picture the reference decoder makes of `input`: FourCC and length as little-endian 32-bit
// values, then the input itself. For VP6F and the single byte 7 that is V, P, 6, F, then 1, 0, 0,
// 0, then 7, nine bytes in all.
Bytes ReferencePicture(LONG fourCC, const Bytes& input) {
  Bytes expected;
  for (uint32_t value : {static_cast<uint32_t>(fourCC), static_cast<uint32_t>(input.size())})
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<BYTE>(value >> (8 * i)));
  return Concat(expected, input);
}

TEST_F(VideoCodecTest, DecodesEachFrameAtOnceInTheDecodersLayout) {
  const LONG s263 = FourCC("S263");
  ComPtr<IVideoCodec> codec = Codec(s263, 320, 240, 25.0);
  EXPECT_EQ(codec->put_CodecKind(CodecKind_H263), S_OK);
  EXPECT_EQ(CodecState(codec.get()), VideoCodecState_Idle);
  ASSERT_EQ(codec->StartDecoding(), S_OK);
  EXPECT_EQ(CodecState(codec.get()), VideoCodecState_Decoding);

  const Bytes payload = {0x00, 0x00, 0x84, 0x00, 0x81};
  EXPECT_EQ(codec->PushFrame(0, CompressedFrame(payload, s263, {40.0, 40.0}).get()), S_OK);
  ComPtr<IUnknown> picture;
  ASSERT_EQ(codec->PopFrame(picture.put()), S_OK);
  ASSERT_TRUE(picture);
  EXPECT_EQ(BytesOf(picture.get()), ReferencePicture(s263, payload));
  const medialib::ObjectState state = StateOf(picture.get());
  ASSERT_TRUE(state.uncompressed);
  EXPECT_EQ(state.uncompressed->colorSpace, ColorSpace_None);
  EXPECT_EQ(state.uncompressed->width, 320);
  EXPECT_EQ(state.uncompressed->height, 240);
  // With no pixel layout the whole buffer counts as one row: 5 payload bytes and the 8 bytes of
  // FourCC and length give a stride of 13, while width and height still come from the codec's
  // format.
  EXPECT_EQ(state.uncompressed->strides[0], static_cast<LONG>(payload.size() + 8));
  EXPECT_DOUBLE_EQ(TimingOf(picture.get()).time, 40.0);
  ComPtr<IMediaData> data;
  ASSERT_EQ(picture.QueryTo(data), S_OK);
  LONG type = 0;
  EXPECT_EQ(data->get_MediaType(&type), S_OK);
  EXPECT_EQ(type, MediaType_UncompressedVideo);

  // Nothing waits twice; an empty frame gives nothing.
  ComPtr<IUnknown> none;
  EXPECT_EQ(codec->PopFrame(none.put()), S_FALSE);
  EXPECT_FALSE(none);
  EXPECT_EQ(codec->PushFrame(0, CompressedFrame({}, s263).get()), S_FALSE);
  EXPECT_EQ(codec->PopFrame(none.put()), S_FALSE);

  // A frame of another FourCC reaches a decoder for that FourCC.
  const LONG vp6 = FourCC("VP6F");
  EXPECT_EQ(codec->PushFrame(0, CompressedFrame({7}, vp6).get()), S_OK);
  ASSERT_EQ(codec->PopFrame(picture.put()), S_OK);
  EXPECT_EQ(BytesOf(picture.get()), ReferencePicture(vp6, {7}));

  EXPECT_EQ(codec->StopDecoding(), S_OK);
  EXPECT_EQ(CodecState(codec.get()), VideoCodecState_Idle);
  // The same payload was accepted while decoding; once stopped, the codec refuses it instead of
  // starting again by itself.
  EXPECT_EQ(codec->PushFrame(0, CompressedFrame(payload, s263).get()), E_UNEXPECTED);
}

TEST_F(VideoCodecTest, HostTargetOnTheTransformAppliesToDecodedPictures) {
  ComPtr<IVideoCodec> codec = Codec(FourCC("S263"), 16, 16, 25.0);
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(codec->get_FrameTransform(unknown.put()), S_OK);
  ComPtr<IVideoFrameTransform> transform;
  ASSERT_EQ(unknown.QueryTo(transform), S_OK);
  ComPtr<IVideoFormat> target = Create<IVideoFormat>(CLSID_VideoFormat);
  ASSERT_EQ(target->put_ColorSpace(ColorSpace_Bgr24), S_OK);
  ASSERT_EQ(transform->put_TargetFormat(target.get()), S_OK);
  ASSERT_EQ(codec->StartDecoding(), S_OK);
  // The reference decoder's pictures have no pixel layout, so the conversion refuses them.
  const ComPtr<IUnknown> frame = CompressedFrame({1, 2}, FourCC("S263"));
  EXPECT_EQ(codec->PushFrame(0, frame.get()), E_INVALIDARG);
  // Clearing the target works from the next push on, without restarting the decoder, and the frame
  // refused a moment ago now goes through.
  ASSERT_EQ(transform->put_TargetFormat(nullptr), S_OK);
  EXPECT_EQ(codec->PushFrame(0, frame.get()), S_OK);
}

TEST_F(VideoCodecTest, EncodesI420AtTheFormatSizeWithTheFormatsFourCC) {
  const LONG flv1 = FourCC("FLV1");
  ComPtr<IVideoCodec> codec = Codec(flv1, 4, 2, 25.0);
  ASSERT_EQ(codec->StartEncoding(), S_OK);
  EXPECT_EQ(CodecState(codec.get()), VideoCodecState_Encoding);
  // Four by two I420: 8 luma bytes, then 2 of U and 2 of V. The values all differ, so a swapped or
  // shifted plane would show in the output.
  const Bytes planes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(codec->PushFrame(0, UncompressedFrame(ColorSpace_I420, 4, 2, planes, {}, {80.0, 40.0}).get()), S_OK);
  ComPtr<IUnknown> out;
  ASSERT_EQ(codec->PopFrame(out.put()), S_OK);
  ASSERT_TRUE(out);
  EXPECT_EQ(BytesOf(out.get()), planes);
  const medialib::ObjectState state = StateOf(out.get());
  ASSERT_TRUE(state.compressed);
  EXPECT_EQ(state.compressed->fourCC, flv1);
  EXPECT_EQ(KeyFlag(out.get()), 1);
  EXPECT_DOUBLE_EQ(TimingOf(out.get()).time, 80.0);
  EXPECT_DOUBLE_EQ(TimingOf(out.get()).duration, 40.0);

  // Mid-grey 24-bit input, converted first: Y 126, U and V 128 by the BT.601 formulas.
  EXPECT_EQ(codec->PushFrame(0, UncompressedFrame(ColorSpace_Bgr24, 4, 2, Bytes(24, 128)).get()), S_OK);
  ASSERT_EQ(codec->PopFrame(out.put()), S_OK);
  // Luma is 16 + 219/255 * 128, about 125.9, hence 126. With red, green and blue equal the colour
  // differences cancel and leave chroma at its offset of 128. The 8 and 4 are the luma and chroma
  // byte counts of a 4 by 2 picture.
  EXPECT_EQ(BytesOf(out.get()), Concat(Bytes(8, 126), Bytes(4, 128)));
  // Only uncompressed frames are encoded.
  EXPECT_EQ(codec->PushFrame(0, CompressedFrame({1}, flv1).get()), E_NOINTERFACE);
  EXPECT_EQ(codec->StopEncoding(), S_OK);
  EXPECT_EQ(CodecState(codec.get()), VideoCodecState_Idle);
}

// H.264 as the reference backend encodes it: picture 2k-1 held until 2k arrives and goes
// out before it, each frame with the timing of its own picture and the decode time of its
// place (the k-th picture in's time less one frame), the held one let out at the end.
TEST_F(VideoCodecTest, Avc1FramesComeInDecodeOrderWithTheirPicturesTimesAndDecodeTimes) {
  ComPtr<IVideoCodec> codec = Codec(FourCC("AVC1"), 4, 2, 25.0);
  ASSERT_EQ(codec->StartEncoding(), S_OK);
  const EncoderAnswers answers = AnswersOf(codec.get());
  // One frame at 25 frames a second is 1000 / 25 = 40 milliseconds, the room needed to send one
  // picture ahead of its predecessor.
  EXPECT_EQ(answers.delay, 40.0);
  ASSERT_EQ(answers.configured, S_OK);
  flv::AvcConfiguration avc;
  // The fields of `avc` mean something only if the record parses, so the test stops here
  // otherwise. The size read from it must be that of the codec's format.
  ASSERT_TRUE(flv::ParseAvcConfiguration(answers.record.data(), answers.record.size(), avc));
  EXPECT_EQ(avc.width, 4);
  EXPECT_EQ(avc.height, 2);
  EXPECT_EQ(avc.nalLengthSize, 4);

  std::vector<std::vector<OutFrame>> pushes;
  // Picture 0 goes out at once. After it, odd pictures are held, which answers S_FALSE, and each
  // even one releases two frames.
  const std::vector<HRESULT> answered = {S_OK, S_FALSE, S_OK, S_FALSE, S_OK, S_FALSE};
  for (int k = 0; k < 6; ++k) {
    // Every picture is filled with its own number and lasts 40 + k, so a frame that took over its
    // neighbour's timing would be caught by its duration as well as by its time.
    const ComPtr<IUnknown> picture =
        UncompressedFrame(ColorSpace_I420, 4, 2, Bytes(12, static_cast<BYTE>(k)), {}, {k * 40.0, 40.0 + k});
    EXPECT_EQ(codec->PushFrame(0, picture.get()), answered[static_cast<size_t>(k)]) << k;
    pushes.push_back(PopAll(codec.get()));
  }
  // The end is an empty frame; it releases picture 5, which was still waiting for a sixth, and so
  // answers S_OK.
  EXPECT_EQ(codec->PushFrame(PushMode_EndOfStream, CompressedFrame({}, 0).get()), S_OK);
  pushes.push_back(PopAll(codec.get()));

  // The pictures each push should give, the last entry being the end of the stream. Push 2 yields
  // picture 2 before picture 1, because 1 was held for it.
  const std::vector<std::vector<int>> pictures = {{0}, {}, {2, 1}, {}, {4, 3}, {}, {5}};
  ASSERT_EQ(pushes.size(), pictures.size());
  // Runs on across pushes and grows per frame, not per push. The output order 0, 2, 1, 4, 3, 5
  // gets decode times -40, 0, 40, 80, 120 and 160, so no frame is decoded later than it is shown:
  // picture 1 is decoded at 40, exactly its own time.
  double decodeTime = -40.0;
  for (size_t p = 0; p < pushes.size(); ++p) {
    ASSERT_EQ(pushes[p].size(), pictures[p].size()) << "push " << p;
    for (size_t i = 0; i < pushes[p].size(); ++i) {
      const OutFrame& frame = pushes[p][i];
      const int k = pictures[p][i];
      SCOPED_TRACE(k);
      EXPECT_EQ(frame.bytes, Bytes(12, static_cast<BYTE>(k)));
      EXPECT_EQ(frame.time, k * 40.0);
      EXPECT_EQ(frame.duration, 40.0 + k);
      EXPECT_EQ(frame.decodeTime, decodeTime);
      // Only the first picture is a key frame, as six frames at 25 a second stay well inside the
      // two-second interval.
      EXPECT_EQ(frame.key, k == 0 ? 1 : 2);
      decodeTime += 40.0;
    }
  }
  // The next picture starts a new stream: out at once, a key frame, decoded a frame early.
  EXPECT_EQ(codec->PushFrame(0, UncompressedFrame(ColorSpace_I420, 4, 2, Bytes(12, 9), {}, {400.0, 40.0}).get()),
            S_OK);
  // No StartEncoding was needed after the end of the stream. The new stream counts from its own
  // first picture, so the decode time is 400 - 40 = 360, and the record below stays the same.
  const std::vector<OutFrame> again = PopAll(codec.get());
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].key, 1);
  EXPECT_EQ(again[0].decodeTime, 360.0);
  EXPECT_EQ(AnswersOf(codec.get()).record, answers.record);
}

// H.263 has no record and no delay, and its frames decode when they show; an idle codec
// has neither. Configuration frames are for decoders, and a stream ends with no bytes.
TEST_F(VideoCodecTest, EncoderInfoOfH263AndOfAnIdleCodec) {
  ComPtr<IVideoCodec> codec = Codec(FourCC("FLV1"), 4, 2, 25.0);
  // Asked before StartEncoding: the info interface is there on an idle codec too and answers
  // S_FALSE and 0 rather than failing.
  EncoderAnswers answers = AnswersOf(codec.get());
  EXPECT_EQ(answers.configured, S_FALSE);
  EXPECT_EQ(answers.delay, 0.0);
  ASSERT_EQ(codec->StartEncoding(), S_OK);
  answers = AnswersOf(codec.get());
  EXPECT_EQ(answers.configured, S_FALSE);
  EXPECT_EQ(answers.delay, 0.0);
  const ComPtr<IUnknown> picture = UncompressedFrame(ColorSpace_I420, 4, 2, Bytes(12, 1), {}, {80.0, 40.0});
  EXPECT_EQ(codec->PushFrame(0, picture.get()), S_OK);
  const std::vector<OutFrame> frames = PopAll(codec.get());
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].decodeTime, 80.0);
  EXPECT_EQ(codec->PushFrame(PushMode_Configuration, CompressedFrame({}, 0).get()), E_INVALIDARG);
  EXPECT_EQ(codec->PushFrame(PushMode_EndOfStream, CompressedFrame({1}, 0).get()), E_INVALIDARG);
  // The two refused pushes left the encoder running. Nothing was held back, so a proper end
  // answers S_FALSE.
  EXPECT_EQ(codec->PushFrame(PushMode_EndOfStream, CompressedFrame({}, 0).get()), S_FALSE);

  ComPtr<IVideoCodec> avc = Codec(FourCC("AVC1"), 4, 2, 25.0);
  ASSERT_EQ(avc->StartEncoding(), S_OK);
  // Stopping takes the AVC1 record and delay away again, which shows that they belong to the
  // running encoder and not to the format.
  ASSERT_EQ(avc->StopEncoding(), S_OK);
  answers = AnswersOf(avc.get());
  EXPECT_EQ(answers.configured, S_FALSE);
  EXPECT_EQ(answers.delay, 0.0);
  ComPtr<IEncoderInfo> info;
  ASSERT_EQ(avc.QueryTo(info), S_OK);
  // The null check comes before the idle answer: this codec would otherwise say S_FALSE here and
  // S_OK for the delay.
  EXPECT_EQ(info->GetConfiguration(nullptr), E_POINTER);
  EXPECT_EQ(info->get_DecodeDelay(nullptr), E_POINTER);
}

TEST_F(VideoCodecTest, KeyFramesEveryTwoSecondsOrAtTheFormatsIntervalAndWhenForced) {
  // 1.5 frames a second: one key frame every 3 frames, counted again from a forced one.
  ComPtr<IVideoCodec> codec = Codec(FourCC("FLV1"), 2, 2, 1.5);
  ASSERT_EQ(codec->StartEncoding(), S_OK);
  // Two seconds at 1.5 frames a second make an interval of 3, so frames 0 and 3 are key frames.
  // Forcing frame 4 restarts the count, and the next one is 7, not 6.
  EXPECT_EQ(KeyFlags(codec.get(), 8, {4}), (std::vector<LONG>{1, 2, 2, 1, 1, 2, 2, 1}));

  // A codec format with its own interval of 2.
  ComPtr<ICodecVideoFormat> format = Create<ICodecVideoFormat>(CLSID_CodecVideoFormat);
  ASSERT_EQ(format->SetDefaults(), S_OK);
  ASSERT_EQ(format->put_Width(2), S_OK);
  ASSERT_EQ(format->put_Height(2), S_OK);
  // Written straight into the object's state, so `codec` has to refer to the live format and not
  // to a copy. It must happen before put_Format, which copies the values.
  StateOf(format.get()).codec->keyFrameInterval = 2;
  // The codec is still encoding from the first half. It takes a new format and a second
  // StartEncoding without being stopped, and the key frame count begins again at frame 0.
  ASSERT_EQ(codec->put_Format(format.get()), S_OK);
  ASSERT_EQ(codec->StartEncoding(), S_OK);
  EXPECT_EQ(KeyFlags(codec.get(), 5), (std::vector<LONG>{1, 2, 1, 2, 1}));
}

TEST_F(VideoCodecTest, RefusesWhatItCannotUse) {
  ComPtr<IVideoCodec> codec = Codec(FourCC("FLV1"), 0, 240, 25.0);
  EXPECT_EQ(codec->StartEncoding(), E_INVALIDARG);
  // A start that was refused must not leave the codec half started.
  EXPECT_EQ(CodecState(codec.get()), VideoCodecState_Idle);
  for (LONG kind : {1, 269, 301, -1}) EXPECT_EQ(codec->put_CodecKind(kind), E_INVALIDARG) << kind;
  ComPtr<IUnknown> sound = SoundBuffer({});
  EXPECT_EQ(codec->put_Format(sound.get()), E_NOINTERFACE);
  // The format still has width 0, which stopped the encoder but does not stop the decoder.
  ASSERT_EQ(codec->StartDecoding(), S_OK);
  for (LONG mode : {-1, 4}) EXPECT_EQ(codec->PushFrame(mode, CompressedFrame({1}, 0).get()), E_INVALIDARG) << mode;
  EXPECT_EQ(codec->PushFrame(PushMode_EndOfStream, CompressedFrame({1}, 0).get()), E_INVALIDARG);
  EXPECT_EQ(codec->PushFrame(0, sound.get()), E_NOINTERFACE);
}

TEST_F(VideoCodecTest, FormatIsTheCodecsOwnAndTakesACopyOfWhatItIsGiven) {
  ComPtr<IVideoCodec> codec = Create<IVideoCodec>(CLSID_VideoCodec);
  ComPtr<IUnknown> first, second;
  ASSERT_EQ(codec->get_Format(first.put()), S_OK);
  ASSERT_EQ(codec->get_Format(second.put()), S_OK);
  // Each call returns the same object, so a caller may keep the pointer and go on using it.
  EXPECT_EQ(first.get(), second.get());
  ComPtr<IVideoFormat> own;
  ASSERT_EQ(first.QueryTo(own), S_OK);
  LONG kind = 0;
  EXPECT_EQ(own->get_CodecKind(&kind), S_OK);
  EXPECT_EQ(kind, CodecKind_H263);

  ComPtr<IVideoFormat> given = Create<IVideoFormat>(CLSID_H263VideoFormat);
  ASSERT_EQ(given->put_Width(176), S_OK);
  ASSERT_EQ(codec->put_Format(given.get()), S_OK);
  ASSERT_EQ(given->put_Width(352), S_OK);
  LONG width = 0;
  // `own` was fetched before put_Format and still reads 176: the values were copied into the
  // format object the codec already had. Replacing that object would leave `own` stale, and
  // sharing the given one would show 352.
  EXPECT_EQ(own->get_Width(&width), S_OK);
  EXPECT_EQ(width, 176);
}

}  // namespace
}  // namespace telo::test

// MediaLibrary tells hosts whether the codec objects really decode and encode, as a whole
// and codec by codec: the reference backend's do not, FFmpeg's do, the Windows library's do
// what the system has codecs for.
#include <map>

#include "MediaLibTest.h"
#include "support/ErrorObject.h"

namespace telo::test {
namespace {

// When the class cannot be created, or the call leaves its answer unwritten, the 1 comes back and
// fails a comparison with either truth value.
VARIANT_BOOL HasCodecs() {
  ComPtr<IMediaLibrary> library = Create<IMediaLibrary>(CLSID_MediaLibrary);
  VARIANT_BOOL answer = 1;  // neither VARIANT_TRUE nor VARIANT_FALSE
  if (library) {
    EXPECT_EQ(library->get_HasCodecs(&answer), S_OK);
  }
  return answer;
}

// What IMediaCodecs says for each code a library is asked about: decode, encode.
struct Answers {
  std::map<LONG, std::pair<bool, bool>> video;  // by FourCC
  std::map<LONG, std::pair<bool, bool>> audio;  // by format tag
};

// Asks the library the four questions of IMediaCodecs for the codes in the tables. An ASSERT here
// ends only this function, not the test that called it.
void ExpectAnswers(const Answers& expected) {
  ComPtr<IMediaCodecs> codecs = Create<IMediaCodecs>(CLSID_MediaLibrary);
  ASSERT_TRUE(codecs);
  // The four methods share one signature, so the method is passed as a member pointer and a single
  // lambda checks them all.
  const auto ask = [](auto method, IMediaCodecs* c, LONG code) {
    VARIANT_BOOL answer = 1;
    EXPECT_EQ((c->*method)(code, &answer), S_OK);
    // Hosts may compare with VARIANT_TRUE, which is -1, so a plain 1 is not a valid yes. The
    // starting 1 also shows up here if the method wrote nothing.
    EXPECT_TRUE(answer == VARIANT_TRUE || answer == VARIANT_FALSE);
    return answer == VARIANT_TRUE;
  };
  for (const auto& [fourCC, can] : expected.video) {
    SCOPED_TRACE(fourCC);
    EXPECT_EQ(ask(&IMediaCodecs::CanDecodeVideo, codecs.get(), fourCC), can.first);
    EXPECT_EQ(ask(&IMediaCodecs::CanEncodeVideo, codecs.get(), fourCC), can.second);
  }
  for (const auto& [tag, can] : expected.audio) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(ask(&IMediaCodecs::CanDecodeAudio, codecs.get(), tag), can.first);
    EXPECT_EQ(ask(&IMediaCodecs::CanEncodeAudio, codecs.get(), tag), can.second);
  }
  // A null answer pointer is an error whether or not the library has the codec, so this holds for
  // every library tested here.
  EXPECT_EQ(codecs->CanDecodeVideo(FourCC("AVC1"), nullptr), E_POINTER);
  EXPECT_EQ(codecs->CanEncodeAudio(85, nullptr), E_POINTER);
}

const LONG kS263 = FourCC("S263"), kFlv1 = FourCC("FLV1"), kVp6f = FourCC("VP6F"), kAvc1 = FourCC("AVC1"),
           kHvc1 = FourCC("HVC1"), kXvid = FourCC("XVID");

TEST_F(MediaLibTest, TheReferenceLibrarySaysItHasNoCodecs) {
  EXPECT_EQ(HasCodecs(), VARIANT_FALSE);
  ComPtr<IMediaLibrary> library = Create<IMediaLibrary>(CLSID_MediaLibrary);
  ASSERT_TRUE(library);
  EXPECT_EQ(library->get_HasCodecs(nullptr), E_POINTER);
  const std::pair<bool, bool> none{false, false};
  // The objects exist and can be created, yet the answer is no for every code asked; the call
  // itself succeeds, since "no" is not a failure.
  ExpectAnswers({{{kS263, none}, {kVp6f, none}, {kAvc1, none}, {kHvc1, none}},
                 {{1, none}, {2, none}, {85, none}, {255, none}}});
}

#ifdef TELO_MEDIALIB_FFMPEG_MODULE
class FfmpegLibraryTest : public ModuleFixture {
 protected:
  // Runs once, before the suite's first test, and hands over to the base, which holds the module
  // for the whole suite and drops it in its TearDownTestSuite.
  static void SetUpTestSuite() { RegisterModule(TELO_MEDIALIB_FFMPEG_MODULE); }
};

TEST_F(FfmpegLibraryTest, TheFfmpegLibrarySaysItHasCodecsForFlvsCodings) {
  EXPECT_EQ(HasCodecs(), VARIANT_TRUE);
  // The pairs are decode, then encode, so {true, false} marks a coding that is only read, such as
  // HVC1. XVID and tag 11 are there to show that the library does not say yes to every code.
  ExpectAnswers({{{kS263, {true, true}},
                  {kFlv1, {true, true}},
                  {kVp6f, {true, true}},
                  {kAvc1, {true, true}},
                  {kHvc1, {true, false}},
                  {kXvid, {false, false}}},
                 {{1, {true, false}},
                  {2, {true, false}},
                  {6, {true, false}},
                  {7, {true, false}},
                  {85, {true, true}},
                  {255, {true, true}},
                  {0x4E4C, {true, false}},
                  {0xA109, {true, false}},
                  {11, {false, false}}}});
}
#endif

#ifdef TELO_MEDIALIB_WINDOWS_MODULE
// Under Wine 8 with GStreamer's plugins: Media Foundation decodes H.264 and AAC, l3codeca.acm
// MP3, and there is no encoder.
class WindowsLibraryTest : public ModuleFixture {
 protected:
  static void SetUpTestSuite() { RegisterModule(TELO_MEDIALIB_WINDOWS_MODULE); }
};

TEST_F(WindowsLibraryTest, TheWindowsLibraryAnswersForTheSystemsCodecs) {
  // True although the table below has no encoder and several codings with nothing at all: decoding
  // some of them is enough for the answer as a whole.
  EXPECT_EQ(HasCodecs(), VARIANT_TRUE);
  const std::pair<bool, bool> none{false, false};
  ExpectAnswers({{{kS263, none}, {kFlv1, none}, {kVp6f, none}, {kAvc1, {true, false}}, {kHvc1, none}, {kXvid, none}},
                 {{1, {true, false}},
                  {2, none},
                  {85, {true, false}},
                  {255, {true, false}},
                  {6, none},
                  {11, none}}});
}

// H.263 decoding starts, so that a file can be opened, and each frame is refused.
TEST_F(WindowsLibraryTest, CodecObjectsRefuseWhatTheSystemLacks) {
  // The order matters: decoding starts, the frame is refused, and stopping must still succeed, so
  // a refused frame leaves the codec in its started state.
  ComPtr<IVideoCodec> video = VideoCodecWithFormat(kS263, 160, 120, 25.0);
  ASSERT_TRUE(video);
  ASSERT_EQ(video->StartDecoding(), S_OK);
  EXPECT_EQ(video->PushFrame(PushMode_Frame, CompressedFrame({0, 0, 0x84, 0}, kS263).get()), MediaError_NoCodec);
  // Taken before the next call on the codec, whose own failure could replace it.
  const ErrorObject error = TakeErrorObject();
  EXPECT_NE(error.description.find("this platform has no codec for the coding"), std::string::npos)
      << error.description;
  EXPECT_EQ(video->StopDecoding(), S_OK);
  // Unlike decoding, encoding is refused at the start and not at the first frame.
  EXPECT_EQ(video->StartEncoding(), MediaError_NoCodec);

  ComPtr<IAudioCodec> audio = Create<IAudioCodec>(CLSID_AudioCodec);
  ASSERT_TRUE(audio);
  // The zeros leave the format open: with AudioInput_HeaderInFront it is read from the header at
  // the front of the buffer, so Convert is the first call that can refuse it.
  ASSERT_EQ(audio->SetInputFormat(0, 0, 0, AudioInput_HeaderInFront), S_OK);
  ASSERT_EQ(audio->put_Mode(AudioMode_Decoding), S_OK);
  ComPtr<IUnknown> output;
  // An 18-byte header followed by 64 bytes of sound. The numbers agree with each other: 22050
  // samples of 4 bits make 11025 bytes a second. Tag 2 is one the table above answers with no.
  const Bytes adpcm = Concat(WaveHeader(2, 1, 22050, 11025, 1, 4), Bytes(64, 0x11));
  EXPECT_EQ(audio->Convert(SoundBuffer(adpcm).get(), output.put()), MediaError_NoCodec);
  EXPECT_FALSE(output);
}
#endif

}  // namespace
}  // namespace telo::test

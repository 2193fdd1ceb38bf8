// The library's objects as hosts reach them, failing: each failure leaves an error object
// naming the class by its ProgID, the interface that failed and the member, and the class
// says so through ISupportErrorInfo.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "MediaLibTest.h"
#include "support/ErrorObject.h"

namespace telo::test {
namespace {

// One failing call on a new object of a class.
struct FailureCase {
  const char* className;  // as in "TeloMedia.<Class>.1"
  // A reference to the global identifier, as is iid, so the table holds no copies and depends on
  // those globals outliving it.
  const CLSID& clsid;
  const IID& iid;         // the interface whose member fails
  const char* member;
  HRESULT hr;
  // Gets the new object through IUnknown and makes the one failing call; the HRESULT it returns is
  // compared with hr.
  std::function<HRESULT(IUnknown*)> call;
};

// Queries for the interface by its __uuidof. The cases call through the result at once, so the
// class under test must answer I. The temporary pointer lives to the end of the full expression,
// which keeps the object referenced during the call.
template <typename I>
ComPtr<I> As(IUnknown* object) {
  ComPtr<I> typed;
  EXPECT_EQ(object->QueryInterface(__uuidof(I), typed.put_void()), S_OK);
  return typed;
}

// Built at the first call and shared by the two tests that walk it. The cases keep no state: a
// test passes in a new object, so their order does not matter.
const std::vector<FailureCase>& Failures() {
  static const std::vector<FailureCase> cases = {
      {"CompressedVideoFrame", CLSID_CompressedVideoFrame, IID_IMediaData, "AllocateBuffer", E_INVALIDARG,
       [](IUnknown* o) { return As<IMediaData>(o)->AllocateBuffer(-1); }},
      {"UncompressedVideoFrame", CLSID_UncompressedVideoFrame, IID_IUncompressedVideoFrame, "SetStride", E_INVALIDARG,
       [](IUnknown* o) { return As<IUncompressedVideoFrame>(o)->SetStride(4, 0); }},
      {"AudioData", CLSID_AudioData, IID_IMediaData, "put_DataSize", E_INVALIDARG,
       [](IUnknown* o) { return As<IMediaData>(o)->put_DataSize(1); }},
      {"VideoFormat", CLSID_VideoFormat, IID_IVideoFormat, "put_FrameRate", E_INVALIDARG,
       [](IUnknown* o) { return As<IVideoFormat>(o)->put_FrameRate(-25.0); }},
      {"H263VideoFormat", CLSID_H263VideoFormat, IID_IVideoFormat, "get_FourCC", E_POINTER,
       [](IUnknown* o) { return As<IVideoFormat>(o)->get_FourCC(nullptr); }},
      {"CodecVideoFormat", CLSID_CodecVideoFormat, IID_ICodecVideoFormat, "get_CodecState", E_NOTIMPL,
       [](IUnknown* o) {
         UniqueSafeArray state;
         return As<ICodecVideoFormat>(o)->get_CodecState(state.put());
       }},
      {"AudioFormat", CLSID_AudioFormat, IID_IAudioFormat, "put_SampleRate", E_INVALIDARG,
       [](IUnknown* o) { return As<IAudioFormat>(o)->put_SampleRate(-1); }},
      {"Mp3AudioFormat", CLSID_Mp3AudioFormat, IID_IMediaFormat, "CopyFrom", E_INVALIDARG,
       [](IUnknown* o) {
         // A real format of the wrong kind, so that the refusal is about video offered to a sound
         // format and not about a null pointer.
         const ComPtr<IMediaFormat> video = Create<IMediaFormat>(CLSID_VideoFormat);
         return As<IMediaFormat>(o)->CopyFrom(video.get());
       }},
      {"VideoCodec", CLSID_VideoCodec, IID_IVideoCodec, "PushFrame", E_UNEXPECTED,
       [](IUnknown* o) {
         // The codec is new and StartDecoding was never called, so the push comes out of order.
         // The frame itself is a real object, which keeps a null argument from being the cause.
         const ComPtr<IUnknown> frame = CompressedFrame({1, 2, 3}, FourCC("FLV1"));
         return As<IVideoCodec>(o)->PushFrame(0, frame.get());
       }},
      {"AudioCodec", CLSID_AudioCodec, IID_IAudioCodec, "put_Mode", E_INVALIDARG,
       [](IUnknown* o) { return As<IAudioCodec>(o)->put_Mode(AudioMode_Decoding + 1); }},
      {"VideoFrameTransform", CLSID_VideoFrameTransform, IID_IVideoFrameTransform, "Transform", E_POINTER,
       [](IUnknown* o) {
         // The output place is valid, which leaves the null input as the only reason for
         // E_POINTER.
         ComPtr<IUnknown> output;
         return As<IVideoFrameTransform>(o)->Transform(nullptr, output.put());
       }},
  };
  return cases;
}

class ErrorObjectsTest : public MediaLibTest {
 protected:
  // The error object belongs to the thread and not to the test, so one left by an earlier test or
  // by the base's set-up is taken away first. Otherwise it could pass for this test's own.
  void SetUp() override {
    MediaLibTest::SetUp();
    TakeErrorObject();
  }
  // Emptied before the base's tear-down, so that an error object a test did not take is not
  // carried past it.
  void TearDown() override {
    TakeErrorObject();
    MediaLibTest::TearDown();
  }

  // Compares one property after another and names the first that differs. For put_FrameRate
  // failing with E_INVALIDARG on a VideoFormat, the source must be "TeloMedia.VideoFormat.1", and
  // the description must begin with "put_FrameRate failed" and contain 0x80070057.
  static ::testing::AssertionResult Reported(const ErrorObject& error, const std::string& className, REFIID iid,
                                             const std::string& member, HRESULT hr) {
    char code[16];
    // The prefix, eight digits and the terminator take 11 of the 16 characters. The digits are
    // upper case, and the search in the description is case-sensitive.
    std::snprintf(code, sizeof(code), "0x%08X", static_cast<unsigned>(hr));
    if (!error.present) return ::testing::AssertionFailure() << "no error object";
    if (error.source != "TeloMedia." + className + ".1") return ::testing::AssertionFailure() << error.source;
    if (error.guid != iid) return ::testing::AssertionFailure() << "another interface's identifier";
    // Searching backwards from position 0 can match only at the very start, so this is a "begins
    // with" test; the code may stand anywhere in the text.
    if (error.description.rfind(member + " failed", 0) != 0 || error.description.find(code) == std::string::npos)
      return ::testing::AssertionFailure() << "description \"" << error.description << "\"";
    return ::testing::AssertionSuccess();
  }
};

TEST_F(ErrorObjectsTest, EveryClassReportsAFailureWithAnErrorObjectNamingClassInterfaceAndMember) {
  for (const FailureCase& c : Failures()) {
    SCOPED_TRACE(c.className);
    const ComPtr<IUnknown> object = Create<IUnknown>(c.clsid);
    ASSERT_TRUE(object);
    EXPECT_EQ(c.call(object.get()), c.hr);
    // Taken straight after the call, before another failure on this thread could replace it.
    EXPECT_TRUE(Reported(TakeErrorObject(), c.className, c.iid, c.member, c.hr));
  }
}

TEST_F(ErrorObjectsTest, TheSoundCodecsOutputFormatSpeaksForTheCodec) {
  const ComPtr<IAudioCodec> codec = Create<IAudioCodec>(CLSID_AudioCodec);
  ComPtr<IAudioOutputFormat> output;
  ASSERT_EQ(codec->get_OutputFormat(output.put()), S_OK);
  EXPECT_EQ(output->get_SampleRate(nullptr), E_POINTER);
  // The source is the codec's ProgID while the identifier is that of the output format's
  // interface: a host is told the class it created, and still which interface failed.
  EXPECT_TRUE(Reported(TakeErrorObject(), "AudioCodec", IID_IAudioOutputFormat, "get_SampleRate", E_POINTER));
}

TEST_F(ErrorObjectsTest, ClassesSupportErrorInfoOnTheirOwnInterfacesOnly) {
  for (const FailureCase& c : Failures()) {
    SCOPED_TRACE(c.className);
    const ComPtr<IUnknown> object = Create<IUnknown>(c.clsid);
    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(object->QueryInterface(IID_ISupportErrorInfo, support.put_void()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(c.iid), S_OK);
    // S_FALSE is how the interface says no, and it is a success code, so the exact value is
    // compared; SUCCEEDED could not tell it from S_OK.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IClassFactory), S_FALSE);
    // The same object behind every interface.
    ComPtr<IUnknown> identity;
    // COM identity: asking any interface of an object for IUnknown must give the same pointer,
    // here the one the object was created with.
    ASSERT_EQ(support->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
    EXPECT_EQ(identity.get(), object.get());
  }
}

// Only failures touch the thread's error object: one left by an earlier failure stays
// through calls that succeed.
TEST_F(ErrorObjectsTest, SuccessesLeaveTheThreadsErrorObjectAlone) {
  const ComPtr<IVideoFormat> format = Create<IVideoFormat>(CLSID_VideoFormat);
  ASSERT_EQ(format->put_FrameRate(-1.0), E_INVALIDARG);
  LONG width = 0;
  EXPECT_EQ(format->SetDefaults(), S_OK);
  EXPECT_EQ(format->get_Width(&width), S_OK);
  // The member that failed above now succeeds on the same object, and even that must leave its old
  // error in place.
  EXPECT_EQ(format->put_FrameRate(30.0), S_OK);
  const ComPtr<IVideoCodec> codec = Create<IVideoCodec>(CLSID_VideoCodec);
  EXPECT_EQ(codec->put_Format(format.get()), S_OK);
  // Nothing has taken the error object since the first call, so this still finds the failure with
  // -1.0, after successes on two objects.
  EXPECT_TRUE(Reported(TakeErrorObject(), "VideoFormat", IID_IVideoFormat, "put_FrameRate", E_INVALIDARG));
}

}  // namespace
}  // namespace telo::test

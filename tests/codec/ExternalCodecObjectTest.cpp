// The external codec object itself: what it creates, the format it keeps, and how it
// reports failures.
#include <gtest/gtest.h>

#include "ExternalCodecFixture.h"
#include "MediaClasses.h"
#include "StateFormat.h"
#include "codec/CTeloExternalCodec.h"
#include "medialib/MediaLib.h"
#include "support/CountingClassObject.h"

namespace telo::test {
namespace {

// `format` must not be null, as it is used unchecked. The -1 shows up in the caller's comparison
// if the getter writes nothing.
LONG Get(ICodecVideoFormat* format, HRESULT (STDMETHODCALLTYPE IVideoFormat::*getter)(LONG*)) {
  LONG value = -1;
  EXPECT_EQ((format->*getter)(&value), S_OK);
  return value;
}

using ExternalCodecObjectTest = ExternalCodecTest;

TEST_F(ExternalCodecObjectTest, ANewObjectHasAnExternalCodecFormatAndIsIdle) {
  const ComPtr<ICodecVideoFormat> format = CurrentFormat();
  ASSERT_TRUE(format);
  EXPECT_EQ(Get(format.get(), &IVideoFormat::get_CodecKind), CodecKind_External);
  EXPECT_EQ(Get(format.get(), &IVideoFormat::get_ColorSpace), ColorSpace_Bgr24);
  EXPECT_TRUE(m_transform->targets.empty()) << "the transform is targeted by the first format put";
  EXPECT_EQ(Status(), ExternalCodecStatus_Idle);
  EXPECT_EQ(FramesCount(), 0);
  ComPtr<IUnknown> result;
  const ComPtr<IUncompressedVideoFrame> picture = Picture(8, 4, 0);
  // The picture is a valid one, so the missing result comes from the idle state alone. The HRESULT
  // doesn't tell this apart from an encoded frame; only the pointer does.
  EXPECT_EQ(m_codec->EncodeFrame(0, picture.get(), result.put()), S_OK);
  EXPECT_FALSE(result);
  EXPECT_TRUE(m_transform->inputs.empty()) << "nothing to convert for while idle";
}

TEST_F(ExternalCodecObjectTest, CreationFailsWithErrorTwoWithoutTheTransformOrTheFormat) {
  for (const CLSID* clsid : {&CLSID_VideoFrameTransform, &CLSID_CodecVideoFormat}) {
    SCOPED_TRACE(clsid == &CLSID_VideoFrameTransform ? "VideoFrameTransform" : "CodecVideoFormat");
    // Scoped to the loop body, so each round lacks just one of the two classes and error 2 is
    // shown for either of them on its own.
    const WithheldClass withheld(*clsid);
    ComPtr<ITeloExternalCodec> codec;
    EXPECT_TRUE(IsCodecError(codec::CTeloExternalCodec::CreateInstance(nullptr, IID_ITeloExternalCodec,
                                                                        codec.put_void()),
                             2));
    EXPECT_FALSE(codec);
  }
}

TEST_F(ExternalCodecObjectTest, IdleCodecReportsItsFixedProperties) {
  LONG value = -7;
  EXPECT_EQ(m_codec->put_CodecType(5), S_OK);
  EXPECT_EQ(m_codec->get_CodecType(&value), S_OK);
  // Neither the 5 put above nor the initial -7, so the getter wrote this 0 itself.
  EXPECT_EQ(value, 0) << "CodecType ignores puts";
  EXPECT_EQ(m_codec->get_NativeColorSpace(&value), S_OK);
  EXPECT_EQ(value, ColorSpace_Bgr24);
  // Reset because the colour space is still in it; the 0 expected next must then come from the
  // call.
  value = -7;
  EXPECT_EQ(m_codec->get_FrameType(&value), S_OK);
  EXPECT_EQ(value, 0);
  VARIANT_BOOL available = 0;
  EXPECT_EQ(m_codec->get_IsEncoderAvailable(&available), S_OK);
  EXPECT_EQ(available, VARIANT_TRUE);
  available = 0;
  EXPECT_EQ(m_codec->get_IsDecoderAvailable(&available), S_OK);
  EXPECT_EQ(available, VARIANT_TRUE);
  EXPECT_EQ(m_codec->ResetCodec(), S_OK);
  EXPECT_EQ(m_codec->get_Status(nullptr), E_POINTER);

  UniqueVariant param = UniqueVariant::Int(42);
  EXPECT_EQ(m_codec->SetAdditionalParam(nullptr, param.get()), S_OK);
  // A filled variant shows that the get succeeds without writing: both the type and the 42
  // survive. It is a plain copy, which an integer allows because it owns nothing to free.
  VARIANT untouched = param.get();
  EXPECT_EQ(m_codec->GetAdditionalParam(nullptr, &untouched), S_OK);
  EXPECT_EQ(untouched.vt, VT_I4);
  EXPECT_EQ(untouched.lVal, 42);
}

// The caller's own object is kept, not copied: the codec's colour space lands on it.
TEST_F(ExternalCodecObjectTest, FormatPutKeepsTheCallersObjectAndTargetsTheTransformWithIt) {
  FormatValues values;
  values.fourcc = Fourcc("TSFP");
  const ComPtr<ICodecVideoFormat> format = Format(values);
  // Starts from 1, so the Bgr24 read back from the caller's object below can only have been
  // written by the codec's put.
  ASSERT_EQ(format->put_ColorSpace(1), S_OK);
  ASSERT_EQ(m_codec->put_videoFormat(format.get()), S_OK);
  EXPECT_EQ(Get(format.get(), &IVideoFormat::get_ColorSpace), ColorSpace_Bgr24);
  ASSERT_EQ(m_transform->targets.size(), 1u);
  // COM promises equal pointers for one object only when both were queried as IUnknown, so both
  // sides are queried before they are compared.
  ComPtr<IUnknown> target, own;
  ASSERT_EQ(m_transform->targets[0].QueryTo(target), S_OK);
  ASSERT_EQ(format.QueryTo(own), S_OK);
  EXPECT_EQ(target.get(), own.get());

  // The get hands out a copy: changing it changes nothing of the codec's.
  const ComPtr<ICodecVideoFormat> copy = CurrentFormat();
  ASSERT_TRUE(copy);
  ComPtr<IUnknown> copyIdentity;
  ASSERT_EQ(copy.QueryTo(copyIdentity), S_OK);
  EXPECT_NE(copyIdentity.get(), own.get());
  EXPECT_EQ(Get(copy.get(), &IVideoFormat::get_FourCC), static_cast<LONG>(values.fourcc));
  EXPECT_EQ(Get(copy.get(), &IVideoFormat::get_Width), values.width);
  // Changes the copy's FourCC and then asks for a fresh copy, which must still show the value
  // first put.
  ASSERT_EQ(copy->put_FourCC(static_cast<LONG>(Fourcc("TSCH"))), S_OK);
  EXPECT_EQ(Get(CurrentFormat().get(), &IVideoFormat::get_FourCC), static_cast<LONG>(values.fourcc));
}

TEST_F(ExternalCodecObjectTest, FormatPutRefusesWhatIsNoExternalCodecFormatAndKeepsTheOld) {
  FormatValues kept;
  // Differs from the default TSEC that the refused codec format carries, so reading TSOK back
  // proves that the old format stayed.
  kept.fourcc = Fourcc("TSOK");
  UseFormat(kept);
  FormatValues h263;
  h263.codecKind = CodecKind_H263;
  ComPtr<IVideoFormat> plain;
  ASSERT_EQ(medialib::CreateMediaObject(CLSID_VideoFormat, IID_IVideoFormat, plain.put_void()), S_OK);
  const ComPtr<ICodecVideoFormat> otherKind = Format(h263);
  const ComPtr<IUncompressedVideoFrame> frame = Picture(2, 2, 0);
  struct Case {
    const char* name;
    IUnknown* value;
  };
  const Case cases[] = {
      {"nothing", nullptr},
      {"a plain video format", plain.get()},
      {"a frame", frame.get()},
      {"a codec format of another kind", otherKind.get()},
  };
  for (const Case& c : cases) {
    // Each refusal is followed by a new read of the format, so a put that fails but still replaces
    // the format is caught at the case that did it.
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(IsCodecError(m_codec->put_videoFormat(c.value), 8));
    EXPECT_EQ(Get(CurrentFormat().get(), &IVideoFormat::get_FourCC), static_cast<LONG>(kept.fourcc));
  }
  // The single target is the one from UseFormat above: a refused value must be turned away before
  // the transform is told of it.
  EXPECT_EQ(m_transform->targets.size(), 1u) << "only the accepted format reached the transform";
  EXPECT_TRUE(IsCodecError(m_codec->get_videoFormat(nullptr), 8));
}

// An object that answers as a codec format only once is no object to share: the codec
// fills a format of the library's own from it.
TEST_F(ExternalCodecObjectTest, FormatThatAnswersOnlyOnceIsCopied) {
  const ComPtr<StateFormat> source = StateFormat::Make({}, true);
  ASSERT_TRUE(source);
  ASSERT_EQ(source->put_FourCC(static_cast<LONG>(Fourcc("TSCP"))), S_OK);
  ASSERT_EQ(source->put_Width(320), S_OK);
  ASSERT_EQ(source->put_Quality(1234), S_OK);
  // Both sides matter: the codec's copy must end up with Bgr24, while this 1 must still stand in
  // the source.
  ASSERT_EQ(source->put_ColorSpace(1), S_OK);
  ASSERT_EQ(m_codec->put_videoFormat(static_cast<ICodecVideoFormat*>(source.get())), S_OK);

  const ComPtr<ICodecVideoFormat> format = CurrentFormat();
  EXPECT_EQ(Get(format.get(), &IVideoFormat::get_FourCC), static_cast<LONG>(Fourcc("TSCP")));
  EXPECT_EQ(Get(format.get(), &IVideoFormat::get_Width), 320);
  LONG quality = 0;
  EXPECT_EQ(format->get_Quality(&quality), S_OK);
  EXPECT_EQ(quality, 1234);
  EXPECT_EQ(Get(format.get(), &IVideoFormat::get_ColorSpace), ColorSpace_Bgr24);
  EXPECT_EQ(Get(source->Inner(), &IVideoFormat::get_ColorSpace), 1) << "the source is not the codec's";
  ASSERT_EQ(m_transform->targets.size(), 1u);
  // With the caller's object kept, this identity would be the source's own; a different one shows
  // that the transform was given the codec's copy.
  ComPtr<IUnknown> target;
  ASSERT_EQ(m_transform->targets[0].QueryTo(target), S_OK);
  EXPECT_NE(target.get(), static_cast<IUnknown*>(static_cast<ICodecVideoFormat*>(source.get())));
}

// A media library call that fails passes its own HRESULT on, with an error object as for
// the codec's own failures.
TEST_F(ExternalCodecObjectTest, FailuresOfTheMediaLibraryKeepTheirResult) {
  // Makes the recording transform refuse its target. E_ACCESSDENIED is 0x80070005, so it can't be
  // mistaken for the codec's own error 5, 0x80040005. IsCodecError accepts only the latter form,
  // which is why the error object's fields are compared one by one below.
  m_transform->targetAnswer = E_ACCESSDENIED;
  const ComPtr<ICodecVideoFormat> format = Format({});
  EXPECT_EQ(m_codec->put_videoFormat(format.get()), E_ACCESSDENIED);
  const ErrorObject error = TakeErrorObject();
  EXPECT_TRUE(error.present);
  EXPECT_EQ(error.source, "TeloFLVFile3.TeloExternalCodec.1");
  EXPECT_EQ(error.description, "Unknown Error");
}

// A counting class object in place of the tests' own class object for a class, for the scope.
class CountedClass {
 public:
  // The initializer looks up the present class object before the body replaces it, so the counting
  // object has the real one to work with.
  explicit CountedClass(REFCLSID clsid) : m_clsid(clsid), m_counted(CountingClassObject::Found(clsid)) {
    MediaClasses::Replace(clsid, &m_counted);
  }
  // Runs before the members are destroyed, so the class is restored while the counting object
  // still exists. Copying is deleted because the replacement uses the address of `m_counted`, and
  // a copy would restore the class a second time.
  ~CountedClass() { MediaClasses::Restore(m_clsid); }
  CountedClass(const CountedClass&) = delete;
  CountedClass& operator=(const CountedClass&) = delete;
  const CountingClassObject& Counts() const { return m_counted; }

 private:
  const CLSID m_clsid;
  CountingClassObject m_counted;
};

// The frames the codec hands out come through one look-up of each class, at the first
// frame, and the class object is let go with the codec.
TEST_F(ExternalCodecObjectTest, HandedOutFramesComeThroughOneLookUpOfTheirClass) {
  Install([] {
    CodecBehaviour both;
    both.fourcc = Fourcc("TSEC");
    both.decoding = DecodeKind::Patch;
    return both;
  }());
  // Both inputs are created before the counting starts; made later, they would add to the
  // creations expected to be exactly 3.
  const ComPtr<IUncompressedVideoFrame> picture = Picture(8, 4, 1);
  const ComPtr<ICompressedVideoFrame> patch = Compressed(TestCodec::PatchFrame({{0, {0xAA}}}), 1);
  const CountedClass compressed(CLSID_CompressedVideoFrame), pictures(CLSID_UncompressedVideoFrame);
  // The baseline with the counting object in place and nothing yet fetched by the codec. It serves
  // for both classes, as they are replaced in the same way.
  const LONG registered = compressed.Counts().References();
  UseFormat({});
  ASSERT_EQ(m_codec->StartEncoder(), S_OK);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Encode(picture.get()));
  ASSERT_EQ(m_codec->StopEncoder(), S_OK);
  ASSERT_EQ(m_codec->StartDecoder(), S_OK);
  // The patch sets the byte at offset 0 to 0xAA, so the first byte shows that the frame was really
  // decoded. BytesOf copies while the decoded frame is still held by the temporary.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(BytesOf(Decode(patch.get()).get())[0], 0xAA);
  for (const CountedClass* c : {&compressed, &pictures}) {
    // Three frames a class give three creations but one look-up, and the one reference above the
    // baseline is the class object the codec keeps. A look-up for every frame would make this 3.
    EXPECT_EQ(c->Counts().LookUps(), 1);
    EXPECT_EQ(c->Counts().Creations(), 3);
    EXPECT_EQ(c->Counts().References(), registered + 1);
  }
  // Done while the counting objects are still in place, because the references must fall back to
  // the baseline through the codec's release and not through the restore at the end of the scope.
  m_codec = nullptr;
  EXPECT_EQ(compressed.Counts().References(), registered);
  EXPECT_EQ(pictures.Counts().References(), registered);
}

TEST_F(ExternalCodecObjectTest, StartsWithoutACodecOfTheFourCCReportErrorFive) {
  FormatValues values;
  values.fourcc = Fourcc("TSNO");
  // The put succeeds although no codec is installed for TSNO: the FourCC is only looked up by a
  // start. Both starts then fail with 0x80040005, and the status shows that neither left the codec
  // half started.
  UseFormat(values);
  EXPECT_TRUE(IsCodecError(m_codec->StartEncoder(), 5));
  EXPECT_TRUE(IsCodecError(m_codec->StartDecoder(), 5));
  EXPECT_EQ(Status(), ExternalCodecStatus_Idle);
}

}  // namespace
}  // namespace telo::test

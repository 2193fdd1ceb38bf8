// The media data library's own frames, sound buffers and formats, created directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "TeloMedia.h"
#include "medialib/MediaLib.h"
#include "medialib/MediaObject.h"
#include "platform/Resources.h"

namespace telo::test {
namespace {

using medialib::CreateMediaObject;
using medialib::ObjectState;

// The first character sits in the lowest byte, so the value is 0x31564C46 and lies in
// little-endian memory as the letters F, L, V, 1. The top byte is below 0x80, which keeps the
// shift inside a signed int.
constexpr LONG kFlv1 = 'F' | ('L' << 8) | ('V' << 16) | ('1' << 24);

// Every test leaves no object of the library behind.
class MediaObjectTest : public ::testing::Test {
 protected:
  // The count is taken as a baseline and not assumed to be zero. The ComPtr locals of a test body
  // are gone before TearDown runs, so a difference there means a reference was leaked or released
  // too often.
  void SetUp() override { m_liveAtStart = medialib::LiveObjects(); }
  void TearDown() override { EXPECT_EQ(medialib::LiveObjects(), m_liveAtStart); }

 private:
  LONG m_liveAtStart = 0;
};

template <typename I>
ComPtr<I> Make(REFCLSID clsid, REFIID iid) {
  ComPtr<I> object;
  EXPECT_EQ(CreateMediaObject(clsid, iid, object.put_void()), S_OK);
  return object;
}

// The put-only fields, through the library's private interface.
ObjectState StateOf(IUnknown* object) {
  // ObjectState gives access to the fields through pointers, one for each kind of object. Callers
  // bind references through them after the returned ObjectState is gone, so the fields must
  // outlive it and the object must stay alive while they are read. If the query fails, the
  // default-made ObjectState is returned and the failure is recorded.
  ComPtr<medialib::IMediaObjectState> state;
  ObjectState fields;
  EXPECT_EQ(object->QueryInterface(medialib::IID_IMediaObjectState, state.put_void()), S_OK);
  if (state) state->GetState(&fields);
  return fields;
}

// ---- interfaces ----

struct InterfaceCase {
  const char* name;
  const CLSID* clsid;
  // Leaves out IID_IUnknown, which the test uses to make the object and to compare identities. An
  // interface added to a class belongs here and in AllInterfaces: missing here, the test expects
  // E_NOINTERFACE; missing there, it is not asked for at all.
  std::vector<const IID*> answered;
};

const std::vector<InterfaceCase>& InterfaceCases() {
  static const std::vector<InterfaceCase> cases = {
      {"CompressedVideoFrame", &CLSID_CompressedVideoFrame,
       {&IID_IDispatch, &IID_ISupportErrorInfo, &IID_IMediaData, &IID_ICompressedVideoFrame, &IID_IDecodeTime}},
      {"UncompressedVideoFrame", &CLSID_UncompressedVideoFrame,
       {&IID_IDispatch, &IID_ISupportErrorInfo, &IID_IMediaData, &IID_IUncompressedVideoFrame}},
      {"AudioData", &CLSID_AudioData, {&IID_IDispatch, &IID_ISupportErrorInfo, &IID_IMediaData, &IID_IAudioData}},
      {"VideoFormat", &CLSID_VideoFormat,
       {&IID_IDispatch, &IID_ISupportErrorInfo, &IID_IMediaFormat, &IID_IVideoFormat}},
      {"H263VideoFormat", &CLSID_H263VideoFormat,
       {&IID_IDispatch, &IID_ISupportErrorInfo, &IID_IMediaFormat, &IID_IVideoFormat}},
      {"CodecVideoFormat", &CLSID_CodecVideoFormat,
       {&IID_IDispatch, &IID_ISupportErrorInfo, &IID_IMediaFormat, &IID_IVideoFormat, &IID_ICodecVideoFormat,
        &IID_ICodecVideoFormatAlt}},
      {"AudioFormat", &CLSID_AudioFormat,
       {&IID_IDispatch, &IID_ISupportErrorInfo, &IID_IMediaFormat, &IID_IAudioFormat, &IID_IAudioFormatTag}},
      {"Mp3AudioFormat", &CLSID_Mp3AudioFormat,
       {&IID_IDispatch, &IID_ISupportErrorInfo, &IID_IMediaFormat, &IID_IAudioFormat, &IID_IMp3AudioFormat,
        &IID_IAudioFormatTag}},
  };
  return cases;
}

// Every interface of the library and a few of COM's; each class refuses those not its own.
const std::vector<const IID*>& AllInterfaces() {
  static const std::vector<const IID*> all = {
      &IID_IDispatch, &IID_IMediaData, &IID_ICompressedVideoFrame, &IID_IUncompressedVideoFrame, &IID_IAudioData,
      &IID_IMediaFormat, &IID_IVideoFormat, &IID_ICodecVideoFormat, &IID_ICodecVideoFormatAlt, &IID_IAudioFormat,
      &IID_IMp3AudioFormat, &IID_IAudioOutputFormat, &IID_IVideoCodec, &IID_IAudioCodec, &IID_IVideoFrameTransform,
      &IID_IDecodeTime, &IID_IEncoderInfo, &IID_IAudioFormatTag, &IID_ISupportErrorInfo, &IID_IClassFactory,
      &IID_IConnectionPointContainer};
  return all;
}

TEST_F(MediaObjectTest, EveryClassAnswersItsInterfacesAndRefusesTheRest) {
  for (const InterfaceCase& c : InterfaceCases()) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> object = Make<IUnknown>(*c.clsid, IID_IUnknown);
    ASSERT_TRUE(object);
    for (const IID* iid : AllInterfaces()) {
      // Compares addresses, not GUID contents. That works because both tables point at the same
      // global IID objects; a copy of an IID at another address would count as not answered.
      const bool expected = std::find(c.answered.begin(), c.answered.end(), iid) != c.answered.end();
      ComPtr<IUnknown> answer;
      EXPECT_EQ(object->QueryInterface(*iid, answer.put_void()), expected ? S_OK : E_NOINTERFACE);
      // The pointer starts out null for each query, so this catches an object handed out together
      // with a refusal.
      EXPECT_EQ(answer.get() != nullptr, expected);
      if (!answer) continue;
      // Same identity through every interface.
      ComPtr<IUnknown> identity;
      // COM requires a query for IID_IUnknown to give the same pointer whichever interface is
      // asked. Only that pointer may be compared for identity, since the other interface pointers
      // of one object can differ.
      ASSERT_EQ(answer->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
      EXPECT_EQ(identity.get(), object.get());
    }
  }
}

TEST_F(MediaObjectTest, ClassesOutsideTheSliceAreNotMade) {
  // Three classes that CreateMediaObject does not make, and an interface id that names no class.
  for (const CLSID* clsid : {&CLSID_VideoCodec, &CLSID_AudioCodec, &CLSID_VideoFrameTransform, &IID_IMediaData}) {
    // Starts as a non-null dummy, so the null check below proves that the failing call wrote the
    // pointer. A pointer that was already null would pass without being touched.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateMediaObject(*clsid, IID_IUnknown, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
  }
  void* object = reinterpret_cast<void*>(1);
  // A known class asked for an interface of another one fails with E_NOINTERFACE, not with
  // CLASS_E_CLASSNOTAVAILABLE, so a caller can tell the two failures apart.
  EXPECT_EQ(CreateMediaObject(CLSID_VideoFormat, IID_IAudioFormat, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

// Linked straight into this program the objects find no registered type library.
TEST_F(MediaObjectTest, DispatchOffersNoTypeInformationWithoutTheRegisteredLibrary) {
  for (const InterfaceCase& c : InterfaceCases()) {
    SCOPED_TRACE(c.name);
    ComPtr<IDispatch> object = Make<IDispatch>(*c.clsid, IID_IDispatch);
    ASSERT_TRUE(object);
    // Both outputs start with values the calls must overwrite: 7 has to become 0, and the dummy
    // pointer has to become null even though GetTypeInfo fails.
    UINT count = 7;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(object->GetTypeInfo(0, 0, &info), E_NOTIMPL);
    EXPECT_EQ(info, nullptr);
  }
}

// ---- media data ----

struct MediaDataCase {
  const char* name;
  const CLSID* clsid;
  LONG mediaType;
};

// The buffer and field tests run over this table, so the shared IMediaData behaviour is checked on
// each of the three classes and not on one that stands for the rest.
const std::vector<MediaDataCase>& MediaDataCases() {
  static const std::vector<MediaDataCase> cases = {
      {"CompressedVideoFrame", &CLSID_CompressedVideoFrame, MediaType_CompressedVideo},
      {"UncompressedVideoFrame", &CLSID_UncompressedVideoFrame, MediaType_UncompressedVideo},
      {"AudioData", &CLSID_AudioData, MediaType_Audio},
  };
  return cases;
}

TEST_F(MediaObjectTest, MediaTypes) {
  for (const MediaDataCase& c : MediaDataCases()) {
    SCOPED_TRACE(c.name);
    ComPtr<IMediaData> data = Make<IMediaData>(*c.clsid, IID_IMediaData);
    ASSERT_TRUE(data);
    LONG type = 0;
    EXPECT_EQ(data->get_MediaType(&type), S_OK);
    EXPECT_EQ(type, c.mediaType);
  }
}

// One step on a buffer, AllocateBuffer or put_DataSize, its expected answer and the data
// size that follows.
struct BufferStep {
  // Selects the call that receives value: a byte count to allocate, or the used size to set within
  // the buffer.
  enum Kind { Allocate, PutSize } kind;
  LONG value;
  HRESULT hr;
  // Checked after refused steps too, so a step with E_INVALIDARG repeats the size of the step
  // before it.
  LONG sizeAfter;
};

struct BufferCase {
  const char* name;
  std::vector<BufferStep> steps;
};

// Capacity and data size are separate, and the steps tell them apart. In the last case 32 bytes
// are allocated, then 4; setting the size to 5 is refused although it would have fitted the first
// block, and the size stays 4. In the negative allocation case, setting the size to 8 after the
// refused -1 shows that the old 8-byte capacity is still there.
const std::vector<BufferCase>& BufferCases() {
  using S = BufferStep;
  static const std::vector<BufferCase> cases = {
      {"nothing allocated holds nothing", {{S::PutSize, 1, E_INVALIDARG, 0}, {S::PutSize, 0, S_OK, 0}}},
      {"allocation sets the size", {{S::Allocate, 16, S_OK, 16}}},
      {"size up to the buffer",
       {{S::Allocate, 16, S_OK, 16}, {S::PutSize, 3, S_OK, 3}, {S::PutSize, 16, S_OK, 16}, {S::PutSize, 0, S_OK, 0}}},
      {"size beyond the buffer refused", {{S::Allocate, 16, S_OK, 16}, {S::PutSize, 17, E_INVALIDARG, 16}}},
      {"negative size refused", {{S::Allocate, 16, S_OK, 16}, {S::PutSize, -1, E_INVALIDARG, 16}}},
      {"negative allocation refused, buffer kept",
       {{S::Allocate, 8, S_OK, 8}, {S::Allocate, -1, E_INVALIDARG, 8}, {S::PutSize, 8, S_OK, 8}}},
      {"zero allocation allowed", {{S::Allocate, 0, S_OK, 0}, {S::PutSize, 1, E_INVALIDARG, 0}}},
      {"reallocation sets the new capacity",
       {{S::Allocate, 32, S_OK, 32}, {S::Allocate, 4, S_OK, 4}, {S::PutSize, 5, E_INVALIDARG, 4}}},
  };
  return cases;
}

TEST_F(MediaObjectTest, BufferAndDataSize) {
  for (const MediaDataCase& m : MediaDataCases()) {
    for (const BufferCase& c : BufferCases()) {
      SCOPED_TRACE(std::string(m.name) + ": " + c.name);
      // A new object for each case, because the first case depends on starting without a buffer.
      ComPtr<IMediaData> data = Make<IMediaData>(*m.clsid, IID_IMediaData);
      ASSERT_TRUE(data);
      for (const BufferStep& step : c.steps) {
        const HRESULT hr =
            step.kind == BufferStep::Allocate ? data->AllocateBuffer(step.value) : data->put_DataSize(step.value);
        EXPECT_EQ(hr, step.hr) << "step value " << step.value;
        // No step expects -1, so a getter that reports success without writing is noticed.
        LONG size = -1;
        EXPECT_EQ(data->get_DataSize(&size), S_OK);
        EXPECT_EQ(size, step.sizeAfter);
      }
    }
  }
}

TEST_F(MediaObjectTest, AllocatedBufferIsZeroedAndWritable) {
  for (const MediaDataCase& m : MediaDataCases()) {
    SCOPED_TRACE(m.name);
    ComPtr<IMediaData> data = Make<IMediaData>(*m.clsid, IID_IMediaData);
    ASSERT_TRUE(data);
    // Having no buffer is not an error: get_Buffer succeeds and must replace the dummy with null.
    BYTE* buffer = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(data->get_Buffer(&buffer), S_OK);
    EXPECT_EQ(buffer, nullptr);
    // ASSERT and not EXPECT from here on, since the loop below writes through the pointer.
    ASSERT_EQ(data->AllocateBuffer(64), S_OK);
    ASSERT_EQ(data->get_Buffer(&buffer), S_OK);
    ASSERT_NE(buffer, nullptr);
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(buffer[i], 0) << i;
      buffer[i] = static_cast<BYTE>(i);  // the sanitizer catches a short block
    }
    // A null output pointer is refused even when there is a buffer and a size to report.
    EXPECT_EQ(data->get_Buffer(nullptr), E_POINTER);
    EXPECT_EQ(data->get_DataSize(nullptr), E_POINTER);
  }
}

TEST_F(MediaObjectTest, MediaDataFieldsRoundTrip) {
  for (const MediaDataCase& m : MediaDataCases()) {
    SCOPED_TRACE(m.name);
    ComPtr<IMediaData> data = Make<IMediaData>(*m.clsid, IID_IMediaData);
    ASSERT_TRUE(data);
    double time = 0;
    // The two times differ, so setters that share one field would show up. Both values have exact
    // binary forms and pass through unchanged, which is why plain equality is enough.
    ASSERT_EQ(data->put_TimeStamp(1234.5), S_OK);
    ASSERT_EQ(data->put_Duration(40.25), S_OK);
    EXPECT_EQ(data->get_TimeStamp(&time), S_OK);
    EXPECT_EQ(time, 1234.5);
    EXPECT_EQ(data->get_Duration(&time), S_OK);
    EXPECT_EQ(time, 40.25);
    // Any non-zero value reads back as VARIANT_TRUE.
    for (const auto& [put, read] : {std::pair<VARIANT_BOOL, VARIANT_BOOL>{VARIANT_TRUE, VARIANT_TRUE},
                                    {VARIANT_FALSE, VARIANT_FALSE},
                                    {1, VARIANT_TRUE}}) {
      // 5 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so the getter has to write. The last
      // pair puts 1 and must read -1, which fails if the raw value is stored and returned.
      VARIANT_BOOL value = 5;
      ASSERT_EQ(data->put_Discontinuity(put), S_OK);
      EXPECT_EQ(data->get_Discontinuity(&value), S_OK);
      EXPECT_EQ(value, read);
    }
  }
}

TEST_F(MediaObjectTest, CompressedFrameFields) {
  ComPtr<ICompressedVideoFrame> frame = Make<ICompressedVideoFrame>(CLSID_CompressedVideoFrame, IID_ICompressedVideoFrame);
  ASSERT_TRUE(frame);
  // A new frame must report 0, meaning it is not marked as a key frame; -1 shows whether the
  // getter wrote anything.
  LONG key = -1;
  EXPECT_EQ(frame->get_KeyFrame(&key), S_OK);
  EXPECT_EQ(key, 0);
  // Setting comes before clearing, because 0 is also the initial value and would prove nothing if
  // it were put first.
  for (LONG value : {1, 0}) {
    ASSERT_EQ(frame->put_KeyFrame(value), S_OK);
    EXPECT_EQ(frame->get_KeyFrame(&key), S_OK);
    EXPECT_EQ(key, value);
  }
  ASSERT_EQ(frame->put_FourCC(kFlv1), S_OK);
  // FourCC can be put but not read back through ICompressedVideoFrame, so the check goes through
  // the private state.
  EXPECT_EQ(StateOf(frame.get()).compressed->fourCC, kFlv1);

  // The decode time follows the TimeStamp until it is given one of its own.
  ComPtr<IDecodeTime> decode;
  // A second interface on the same frame: what is put through one must be visible through the
  // other.
  ASSERT_EQ(frame.QueryTo(decode), S_OK);
  double time = -1;
  ASSERT_EQ(frame->put_TimeStamp(120.0), S_OK);
  EXPECT_EQ(decode->get_DecodeTime(&time), S_OK);
  EXPECT_EQ(time, 120.0);
  // From here the two times are separate. With the decode time at -40, moving the TimeStamp from
  // 120 to 160 must leave it at -40. The negative value also shows that a sign cannot serve as the
  // mark for "not set".
  ASSERT_EQ(decode->put_DecodeTime(-40.0), S_OK);
  ASSERT_EQ(frame->put_TimeStamp(160.0), S_OK);
  EXPECT_EQ(decode->get_DecodeTime(&time), S_OK);
  EXPECT_EQ(time, -40.0);
  EXPECT_EQ(decode->get_DecodeTime(nullptr), E_POINTER);
}

TEST_F(MediaObjectTest, UncompressedFrameFields) {
  ComPtr<IUncompressedVideoFrame> frame =
      Make<IUncompressedVideoFrame>(CLSID_UncompressedVideoFrame, IID_IUncompressedVideoFrame);
  ASSERT_TRUE(frame);
  // These fields are put-only and are read back together at the end through StateOf. Their values
  // all differ, so two setters that write the same field cannot both pass. A negative height is
  // stored with its sign.
  ASSERT_EQ(frame->put_ColorSpace(3), S_OK);
  ASSERT_EQ(frame->put_Width(320), S_OK);
  ASSERT_EQ(frame->put_Height(-240), S_OK);
  ASSERT_EQ(frame->put_AltWidth(160), S_OK);
  ASSERT_EQ(frame->put_AltHeight(120), S_OK);
  // Planes 0 to 3 match the four entries of the strides array; -1 and 4 lie just outside and are
  // refused. The stride itself may be negative, as for plane 2. The array comparison at the end
  // also shows that the refused calls changed no entry.
  struct {
    LONG plane, stride;
    HRESULT hr;
  } const strides[] = {{0, 960, S_OK}, {1, 160, S_OK}, {2, -160, S_OK}, {3, 4, S_OK},
                       {-1, 1, E_INVALIDARG}, {4, 1, E_INVALIDARG}};
  for (const auto& s : strides) EXPECT_EQ(frame->SetStride(s.plane, s.stride), s.hr) << s.plane;
  const medialib::UncompressedFrameFields& f = *StateOf(frame.get()).uncompressed;
  EXPECT_EQ(f.colorSpace, 3);
  EXPECT_EQ(f.width, 320);
  EXPECT_EQ(f.height, -240);
  EXPECT_EQ(f.altWidth, 160);
  EXPECT_EQ(f.altHeight, 120);
  EXPECT_EQ(f.strides, (std::array<LONG, 4>{960, 160, -160, 4}));
}

// ---- formats ----

enum class Family { Video, Audio };

struct FormatCase {
  const char* name;
  const CLSID* clsid;
  // Decides which field the probe helpers use and whether CopyFrom should accept a pair of
  // classes.
  Family family;
  const IID* ownInterface;  // the one that tells the class apart, or null
  LONG defaultFourCC;       // video: after SetDefaults
};

// VideoFormat and H263VideoFormat have no interface that sets them apart, so their default FourCC,
// 0 against kFlv1, is what distinguishes them in the clone test.
const std::vector<FormatCase>& FormatCases() {
  static const std::vector<FormatCase> cases = {
      {"VideoFormat", &CLSID_VideoFormat, Family::Video, nullptr, 0},
      {"H263VideoFormat", &CLSID_H263VideoFormat, Family::Video, nullptr, kFlv1},
      {"CodecVideoFormat", &CLSID_CodecVideoFormat, Family::Video, &IID_ICodecVideoFormat, 0},
      {"AudioFormat", &CLSID_AudioFormat, Family::Audio, nullptr, 0},
      {"Mp3AudioFormat", &CLSID_Mp3AudioFormat, Family::Audio, &IID_IMp3AudioFormat, 0},
  };
  return cases;
}

// A field every class of the family has, gettable: width for video, sample rate for audio.
LONG Probe(IMediaFormat* format, Family family) {
  // Returned as it is when the query or the getter fails, and unlike any value SetProbe is given
  // here, so the caller's comparison fails as well.
  LONG value = -1;
  if (family == Family::Video) {
    ComPtr<IVideoFormat> video;
    EXPECT_EQ(format->QueryInterface(IID_IVideoFormat, video.put_void()), S_OK);
    if (video) {
      EXPECT_EQ(video->get_Width(&value), S_OK);
    }
  } else {
    ComPtr<IAudioFormat> audio;
    EXPECT_EQ(format->QueryInterface(IID_IAudioFormat, audio.put_void()), S_OK);
    if (audio) {
      EXPECT_EQ(audio->get_SampleRate(&value), S_OK);
    }
  }
  return value;
}

// Writes value to a field that can be read back and value + 1 to a put-only one: 1000 gives width
// 1000 and altWidth 1001, or the sample rate and channel mask for audio. Probe and PutOnlyProbe
// read them separately, so a copy that misses the put-only field is noticed. A failed ASSERT ends
// only this helper, not the test that called it.
void SetProbe(IMediaFormat* format, Family family, LONG value) {
  if (family == Family::Video) {
    ComPtr<IVideoFormat> video;
    ASSERT_EQ(format->QueryInterface(IID_IVideoFormat, video.put_void()), S_OK);
    ASSERT_EQ(video->put_Width(value), S_OK);
    ASSERT_EQ(video->put_AltWidth(value + 1), S_OK);
  } else {
    ComPtr<IAudioFormat> audio;
    ASSERT_EQ(format->QueryInterface(IID_IAudioFormat, audio.put_void()), S_OK);
    ASSERT_EQ(audio->put_SampleRate(value), S_OK);
    ASSERT_EQ(audio->put_ChannelMask(value + 1), S_OK);
  }
}

// The put-only partner SetProbe wrote.
LONG PutOnlyProbe(IMediaFormat* format, Family family) {
  // The family must match the object, because it chooses which pointer of the state is followed.
  const ObjectState s = StateOf(format);
  return family == Family::Video ? s.video->altWidth : s.audio->channelMask;
}

TEST_F(MediaObjectTest, CloneIsAnIndependentObjectOfTheSameClass) {
  for (const FormatCase& c : FormatCases()) {
    SCOPED_TRACE(c.name);
    ComPtr<IMediaFormat> original = Make<IMediaFormat>(*c.clsid, IID_IMediaFormat);
    ASSERT_TRUE(original);
    // The original holds 1000 and 1001, and the clone must start with the same pair. The clone is
    // then changed to 2000 and 2001 while the original must still read 1000 and 1001, which fails
    // if the two share their fields.
    SetProbe(original.get(), c.family, 1000);
    ComPtr<IMediaFormat> clone;
    ASSERT_EQ(original->Clone(clone.put()), S_OK);
    ASSERT_TRUE(clone);
    EXPECT_NE(clone.get(), original.get());
    EXPECT_EQ(Probe(clone.get(), c.family), 1000);
    EXPECT_EQ(PutOnlyProbe(clone.get(), c.family), 1001);

    SetProbe(clone.get(), c.family, 2000);
    EXPECT_EQ(Probe(original.get(), c.family), 1000);
    EXPECT_EQ(PutOnlyProbe(original.get(), c.family), 1001);

    // Null for the classes with no interface of their own; there is nothing to ask the clone for.
    if (c.ownInterface) {
      ComPtr<IUnknown> own;
      EXPECT_EQ(clone->QueryInterface(*c.ownInterface, own.put_void()), S_OK);
    }
    // Comes after the field checks because SetDefaults rewrites fields. A clone of an
    // H263VideoFormat made as a plain VideoFormat would pass the checks above, but would give 0
    // here in place of kFlv1.
    if (c.family == Family::Video) {
      // The classes differ in their defaults.
      ASSERT_EQ(clone->SetDefaults(), S_OK);
      ComPtr<IVideoFormat> video;
      ASSERT_EQ(clone->QueryInterface(IID_IVideoFormat, video.put_void()), S_OK);
      LONG fourCC = -1;
      EXPECT_EQ(video->get_FourCC(&fourCC), S_OK);
      EXPECT_EQ(fourCC, c.defaultFourCC);
    }
  }
}

TEST_F(MediaObjectTest, CloneRefusesNull) {
  ComPtr<IMediaFormat> format = Make<IMediaFormat>(CLSID_VideoFormat, IID_IMediaFormat);
  ASSERT_TRUE(format);
  EXPECT_EQ(format->Clone(nullptr), E_POINTER);
}

// A format from elsewhere: CopyFrom cannot read its put-only fields.
class ForeignFormat final : public medialib::LibraryDispatch<IMediaFormat> {
 public:
  // Hands out the pointer without AddRef, which is harmless here because the counts below are
  // constants and nothing is deleted through Release.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    // The private state interface is not in this list, so a query for it gets E_NOINTERFACE. That
    // is the answer the test expects CopyFrom to pass on.
    if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IMediaFormat) return E_NOINTERFACE;
    *object = static_cast<IMediaFormat*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // lives on the stack
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Clone(IMediaFormat**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDefaults() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE CopyFrom(IMediaFormat*) override { return E_NOTIMPL; }
};

// Runs all 25 pairs of the five formats. Three video classes give 9 compatible pairs and two audio
// classes give 4; the other 12 cross the families and must be refused.
TEST_F(MediaObjectTest, CopyFromTakesCompatibleClassesOnly) {
  for (const FormatCase& to : FormatCases()) {
    for (const FormatCase& from : FormatCases()) {
      SCOPED_TRACE(std::string(from.name) + " into " + to.name);
      ComPtr<IMediaFormat> target = Make<IMediaFormat>(*to.clsid, IID_IMediaFormat);
      ComPtr<IMediaFormat> source = Make<IMediaFormat>(*from.clsid, IID_IMediaFormat);
      ASSERT_TRUE(target && source);
      // The target starts with 10 and 11, the source with 20 and 21. A compatible copy must bring
      // over both numbers, and a refused one must leave both as they were, so a copy that fails
      // halfway is caught.
      SetProbe(target.get(), to.family, 10);
      SetProbe(source.get(), from.family, 20);
      // Only the family counts, not the exact class: an Mp3AudioFormat copies into an AudioFormat
      // and the other way round.
      const bool compatible = to.family == from.family;
      EXPECT_EQ(target->CopyFrom(source.get()), compatible ? S_OK : E_INVALIDARG);
      EXPECT_EQ(Probe(target.get(), to.family), compatible ? 20 : 10);
      EXPECT_EQ(PutOnlyProbe(target.get(), to.family), compatible ? 21 : 11);
    }
    SCOPED_TRACE(to.name);
    ComPtr<IMediaFormat> target = Make<IMediaFormat>(*to.clsid, IID_IMediaFormat);
    ASSERT_TRUE(target);
    // Declared after the target and so destroyed before it; CopyFrom must not keep a pointer to
    // its source.
    ForeignFormat foreign;
    // A format without the private state gives E_NOINTERFACE, while a library format of the wrong
    // family gives E_INVALIDARG. Copying a format onto itself succeeds.
    EXPECT_EQ(target->CopyFrom(&foreign), E_NOINTERFACE);
    EXPECT_EQ(target->CopyFrom(nullptr), E_POINTER);
    EXPECT_EQ(target->CopyFrom(target.get()), S_OK);
  }
}

TEST_F(MediaObjectTest, CodecFieldsCopyOnlyBetweenCodecFormats) {
  // 9000 is put on the source and must arrive; 7500 is the target's own default, which must
  // survive a copy from a source that has no quality to give.
  struct {
    const CLSID* source;
    LONG quality;
  } const cases[] = {{&CLSID_CodecVideoFormat, 9000}, {&CLSID_VideoFormat, 7500}, {&CLSID_H263VideoFormat, 7500}};
  for (const auto& c : cases) {
    ComPtr<ICodecVideoFormat> target = Make<ICodecVideoFormat>(CLSID_CodecVideoFormat, IID_ICodecVideoFormat);
    ComPtr<IMediaFormat> source = Make<IMediaFormat>(*c.source, IID_IMediaFormat);
    ASSERT_TRUE(target && source);
    ASSERT_EQ(target->SetDefaults(), S_OK);
    ASSERT_EQ(source->SetDefaults(), S_OK);
    ComPtr<ICodecVideoFormat> codecSource;
    // A failed query is expected for the two plain video formats, so it is not asserted; it only
    // decides whether there is a quality to set. This must come after SetDefaults, which would
    // otherwise put the source back to 7500.
    if (SUCCEEDED(source->QueryInterface(IID_ICodecVideoFormat, codecSource.put_void()))) {
      ASSERT_EQ(codecSource->put_Quality(9000), S_OK);
    }
    ASSERT_EQ(target->CopyFrom(source.get()), S_OK);
    LONG quality = -1;
    EXPECT_EQ(target->get_Quality(&quality), S_OK);
    EXPECT_EQ(quality, c.quality);
  }
}

TEST_F(MediaObjectTest, CodecVideoFormatMembers) {
  ComPtr<ICodecVideoFormat> format = Make<ICodecVideoFormat>(CLSID_CodecVideoFormat, IID_ICodecVideoFormat);
  ASSERT_TRUE(format);
  // The numbers below are the defaults this call sets, not necessarily those of a newly made
  // object.
  ASSERT_EQ(format->SetDefaults(), S_OK);
  LONG value = -1;
  EXPECT_EQ(format->get_KeyFrameInterval(&value), S_OK);
  EXPECT_EQ(value, 50);
  EXPECT_EQ(format->get_Quality(&value), S_OK);
  EXPECT_EQ(value, 7500);
  EXPECT_EQ(format->put_Quality(-1), E_INVALIDARG);
  EXPECT_EQ(format->get_CodecKind(&value), S_OK);
  EXPECT_EQ(value, 0);
  // Not implemented, yet the output must still be set to null, so that a caller who frees whatever
  // came back does not act on a stray pointer.
  SAFEARRAY* state = reinterpret_cast<SAFEARRAY*>(1);
  EXPECT_EQ(format->get_CodecState(&state), E_NOTIMPL);
  EXPECT_EQ(state, nullptr);
}

TEST_F(MediaObjectTest, VideoFormatFieldsRoundTrip) {
  for (const FormatCase& c : FormatCases()) {
    if (c.family != Family::Video) continue;
    SCOPED_TRACE(c.name);
    ComPtr<IVideoFormat> format = Make<IVideoFormat>(*c.clsid, IID_IVideoFormat);
    ASSERT_TRUE(format);
    // Pairs each setter with its getter. A pointer to a virtual member still dispatches through
    // the object, so the same table runs the code of whichever video class is being tested. The
    // calling convention is part of the member pointer's type and has to be spelled out.
    struct {
      HRESULT (STDMETHODCALLTYPE IVideoFormat::*put)(LONG);
      HRESULT (STDMETHODCALLTYPE IVideoFormat::*get)(LONG*);
      LONG value;
    } const fields[] = {{&IVideoFormat::put_FourCC, &IVideoFormat::get_FourCC, kFlv1},
                        {&IVideoFormat::put_BitRate, &IVideoFormat::get_BitRate, 500000},
                        {&IVideoFormat::put_Width, &IVideoFormat::get_Width, 640},
                        {&IVideoFormat::put_Height, &IVideoFormat::get_Height, 480},
                        {&IVideoFormat::put_ColorSpace, &IVideoFormat::get_ColorSpace, ColorSpace_Bgr24},
                        {&IVideoFormat::put_CodecKind, &IVideoFormat::get_CodecKind, CodecKind_H263}};
    for (const auto& f : fields) {
      LONG read = -1;
      ASSERT_EQ((format.get()->*f.put)(f.value), S_OK);
      EXPECT_EQ((format.get()->*f.get)(&read), S_OK);
      EXPECT_EQ(read, f.value);
    }
    EXPECT_EQ(format->put_BitRate(-1), E_INVALIDARG);
    double rate = 0;
    // Put before the bad values, so the final read shows that none of them replaced it. NaN and
    // infinity need their own refusal: a test for rate < 0 is false for both.
    ASSERT_EQ(format->put_FrameRate(29.97), S_OK);
    for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
      EXPECT_EQ(format->put_FrameRate(bad), E_INVALIDARG) << bad;
    }
    EXPECT_EQ(format->get_FrameRate(&rate), S_OK);
    EXPECT_EQ(rate, 29.97);
  }
}

TEST_F(MediaObjectTest, AudioFormatFieldsRoundTrip) {
  struct Field {
    const char* name;
    HRESULT (STDMETHODCALLTYPE IAudioFormat::*put)(LONG);
    HRESULT (STDMETHODCALLTYPE IAudioFormat::*get)(LONG*);
  };
  const Field fields[] = {{"SampleRate", &IAudioFormat::put_SampleRate, &IAudioFormat::get_SampleRate},
                          {"Channels", &IAudioFormat::put_Channels, &IAudioFormat::get_Channels},
                          {"BitsPerSample", &IAudioFormat::put_BitsPerSample, &IAudioFormat::get_BitsPerSample},
                          {"BitRate", &IAudioFormat::put_BitRate, &IAudioFormat::get_BitRate}};
  for (const FormatCase& c : FormatCases()) {
    if (c.family != Family::Audio) continue;
    ComPtr<IAudioFormat> format = Make<IAudioFormat>(*c.clsid, IID_IAudioFormat);
    ASSERT_TRUE(format);
    for (const Field& f : fields) {
      SCOPED_TRACE(std::string(c.name) + "." + f.name);
      // Zero is accepted; only negative values are refused. It comes last, after two other values,
      // so it cannot pass merely by being the initial one.
      for (LONG value : {22050, 1, 0}) {
        LONG read = -1;
        ASSERT_EQ((format.get()->*f.put)(value), S_OK);
        EXPECT_EQ((format.get()->*f.get)(&read), S_OK);
        EXPECT_EQ(read, value);
      }
      // Leaves a known 8 behind, so the read after the refused -1 shows that the old value was
      // kept.
      ASSERT_EQ((format.get()->*f.put)(8), S_OK);
      EXPECT_EQ((format.get()->*f.put)(-1), E_INVALIDARG);
      LONG read = -1;
      EXPECT_EQ((format.get()->*f.get)(&read), S_OK);
      EXPECT_EQ(read, 8);
    }
    // Both are put-only on IAudioFormat, so they are checked through the private state.
    ASSERT_EQ(format->put_FormatTag(0x55), S_OK);
    ASSERT_EQ(format->put_Option(3), S_OK);
    const medialib::AudioFormatFields& a = *StateOf(format.get()).audio;
    EXPECT_EQ(a.formatTag, 0x55);
    EXPECT_EQ(a.option, 3);
  }
}

TEST_F(MediaObjectTest, AudioDefaults) {
  // The first bit rate follows from the other fields: 44100 samples * 2 channels * 16 bits =
  // 1411200. The MP3 defaults have 0 bits per sample, so their 128000 is a value of its own and
  // not such a product.
  struct {
    const CLSID* clsid;
    LONG formatTag, sampleRate, channels, bits, bitRate;
  } const cases[] = {{&CLSID_AudioFormat, 1, 44100, 2, 16, 1411200}, {&CLSID_Mp3AudioFormat, 0x55, 44100, 2, 0, 128000}};
  for (const auto& c : cases) {
    ComPtr<IAudioFormat> format = Make<IAudioFormat>(*c.clsid, IID_IAudioFormat);
    ASSERT_TRUE(format);
    ASSERT_EQ(format->SetDefaults(), S_OK);
    const medialib::AudioFormatFields& a = *StateOf(format.get()).audio;
    EXPECT_EQ(a.formatTag, c.formatTag);
    EXPECT_EQ(a.sampleRate, c.sampleRate);
    EXPECT_EQ(a.channels, c.channels);
    EXPECT_EQ(a.bitsPerSample, c.bits);
    EXPECT_EQ(a.bitRate, c.bitRate);
  }
}

TEST_F(MediaObjectTest, Mp3FlagsAreStoredEachInItsOwnPlace) {
  // The setters are numbered from 1 and the array from 0, so Mp3Flag3 belongs at index 2.
  struct {
    HRESULT (STDMETHODCALLTYPE IMp3AudioFormat::*put)(VARIANT_BOOL);
    size_t index;
  } const flags[] = {{&IMp3AudioFormat::put_Mp3Flag1, 0}, {&IMp3AudioFormat::put_Mp3Flag2, 1},
                     {&IMp3AudioFormat::put_Mp3Flag3, 2}, {&IMp3AudioFormat::put_Mp3Flag4, 3},
                     {&IMp3AudioFormat::put_Mp3Flag5, 4}, {&IMp3AudioFormat::put_Mp3Flag6, 5}};
  for (const auto& flag : flags) {
    const size_t i = flag.index;
    SCOPED_TRACE(i + 1);
    ComPtr<IMp3AudioFormat> format = Make<IMp3AudioFormat>(CLSID_Mp3AudioFormat, IID_IMp3AudioFormat);
    ASSERT_TRUE(format);
    ASSERT_EQ((format.get()->*flag.put)(1), S_OK);  // non-zero means true
    // The whole array is compared, not just one entry: putting flag 3 must give VARIANT_TRUE at
    // index 2 and zero in the other five places. A setter that writes to the wrong place or to
    // several fails.
    std::array<VARIANT_BOOL, 6> expected{};
    expected[i] = VARIANT_TRUE;
    EXPECT_EQ(StateOf(format.get()).mp3->flags, expected);
    // A clone carries them; SetDefaults clears them.
    ComPtr<IMediaFormat> clone;
    ASSERT_EQ(format->Clone(clone.put()), S_OK);
    EXPECT_EQ(StateOf(clone.get()).mp3->flags, expected);
    ASSERT_EQ(format->SetDefaults(), S_OK);
    EXPECT_EQ(StateOf(format.get()).mp3->flags, (std::array<VARIANT_BOOL, 6>{}));
  }
}

}  // namespace
}  // namespace telo::test

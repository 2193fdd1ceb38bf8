// The media data library's declarations as their callers use them: small in-process
// objects behind the generated interfaces, driven the way reading, writing and the
// external codec drive the library's own objects. A declaration that no longer fits a
// caller stops this file from compiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <set>
#include <type_traits>
#include <vector>

#include "TeloMedia.h"
#include "platform/Resources.h"

namespace telo::test {
namespace {

// Each interface extends the one its callers query it through.
static_assert(std::is_base_of_v<IDispatch, IMediaData>);
// A media object held as IMediaData gives access to time stamps, sizes and the buffer whatever its
// kind, so the three kinds below must keep that base.
static_assert(std::is_base_of_v<IMediaData, ICompressedVideoFrame>);
static_assert(std::is_base_of_v<IMediaData, IUncompressedVideoFrame>);
static_assert(std::is_base_of_v<IMediaData, IAudioData>);
static_assert(std::is_base_of_v<IDispatch, IMediaFormat>);
static_assert(std::is_base_of_v<IMediaFormat, IVideoFormat>);
static_assert(std::is_base_of_v<IVideoFormat, ICodecVideoFormat>);
static_assert(std::is_base_of_v<IMediaFormat, ICodecVideoFormatAlt>);
// Despite the similar names, the two codec formats sit on different branches: this one extends
// IMediaFormat directly, so it cannot be passed where an IVideoFormat is expected.
static_assert(!std::is_base_of_v<IVideoFormat, ICodecVideoFormatAlt>);
static_assert(std::is_base_of_v<IMediaFormat, IAudioFormat>);
static_assert(std::is_base_of_v<IAudioFormat, IMp3AudioFormat>);
static_assert(std::is_base_of_v<IDispatch, IAudioOutputFormat>);
static_assert(std::is_base_of_v<IDispatch, IVideoCodec>);
static_assert(std::is_base_of_v<IDispatch, IAudioCodec>);
static_assert(std::is_base_of_v<IDispatch, IVideoFrameTransform>);

// Members no object below implements, as their callers pass them.
#define TELO_SIGNATURE(Interface, method, ...) \
  static_assert(std::is_same_v<decltype(&Interface::method), HRESULT (STDMETHODCALLTYPE Interface::*)(__VA_ARGS__)>)
// The external codec: the state bytes go to the codec as a byte array it destroys.
TELO_SIGNATURE(ICodecVideoFormat, get_CodecState, SAFEARRAY**);
// The comparison is exact: a changed parameter type, such as long long for LONG, fails here even
// where a call would still convert. The method must also be declared in the named interface
// itself, because a pointer to an inherited member has the base interface's type.
TELO_SIGNATURE(ICodecVideoFormat, get_KeyFrameInterval, LONG*);
TELO_SIGNATURE(ICodecVideoFormat, put_Quality, LONG);
TELO_SIGNATURE(IVideoFormat, get_FrameRate, double*);
TELO_SIGNATURE(IVideoFormat, put_ColorSpace, LONG);
TELO_SIGNATURE(IVideoFormat, put_AltWidth, LONG);
// Two parameters of the same type: the check fixes their number and type, but cannot notice if
// their order is swapped.
TELO_SIGNATURE(IUncompressedVideoFrame, SetStride, LONG, LONG);
TELO_SIGNATURE(IVideoFrameTransform, put_TargetFormat, IVideoFormat*);
TELO_SIGNATURE(IVideoFrameTransform, Transform, IUnknown*, IUnknown**);
// The FLV component's video codec.
TELO_SIGNATURE(IVideoCodec, get_State, LONG*);
// The frames and formats of this codec travel as IUnknown, so callers have to query for the
// interface they need; a change to a typed pointer would fail these checks.
TELO_SIGNATURE(IVideoCodec, put_CodecKind, LONG);
TELO_SIGNATURE(IVideoCodec, PushFrame, LONG, IUnknown*);
TELO_SIGNATURE(IVideoCodec, PopFrame, IUnknown**);
TELO_SIGNATURE(IVideoCodec, get_Format, IUnknown**);
TELO_SIGNATURE(IVideoCodec, put_Format, IUnknown*);
TELO_SIGNATURE(IVideoCodec, get_FrameTransform, IUnknown**);
#undef TELO_SIGNATURE

// The format a caller holds is handed on without a cast.
static_assert(std::is_convertible_v<ICodecVideoFormat*, IVideoFormat*>);
// is_base_of also holds for a private or ambiguous base; convertibility proves that the pointer
// really converts implicitly.
static_assert(std::is_convertible_v<IMp3AudioFormat*, IAudioFormat*>);
static_assert(std::is_convertible_v<ICodecVideoFormat*, IMediaFormat*>);

// IUnknown and an IDispatch that offers no type information, answering the interface
// chain it is given.
template <typename I>
class Fake : public I {
 public:
  // The chain keeps pointers to the identifiers, not copies, so they must outlive the object; the
  // IID constants do. Base interfaces have to be listed too, since QueryInterface does not work
  // them out from I.
  explicit Fake(std::initializer_list<const IID*> chain) : m_chain(chain) {}
  Fake(const Fake& other) : I(), m_chain(other.m_chain) {}  // a copy starts with its own reference
  Fake& operator=(const Fake&) = delete;
  virtual ~Fake() = default;

  // Answers IUnknown, IDispatch and whatever the chain lists, comparing identifiers by value. On
  // an unknown identifier the out pointer is already null, so a caller never sees a stale one.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    const bool answered = iid == IID_IUnknown || iid == IID_IDispatch ||
                          std::any_of(m_chain.begin(), m_chain.end(), [&](const IID* i) { return *i == iid; });
    if (!answered) return E_NOINTERFACE;
    *object = static_cast<I*>(this);
    // The reference added here belongs to the caller, who must release it.
    AddRef();
    return S_OK;
  }
  // A plain counter, not an interlocked one, so an object has to stay on one thread.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the member no longer exists after delete this.
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  // Zero says that no type information is offered, in agreement with GetTypeInfo and the name
  // lookup failing below.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 private:
  std::vector<const IID*> m_chain;
  // The creator's reference. This is why new objects are passed to ComPtr's Attach, which takes
  // over that reference instead of adding another.
  ULONG m_references = 1;
};

// Holds the state that every media object has, a zero-filled byte buffer with a separate data
// size, plus the timing values. Derived fakes pass their media type and interface chain to the
// constructor and reuse Give and Take for properties of their own.
template <typename I>
class FakeMediaData : public Fake<I> {
 public:
  FakeMediaData(LONG mediaType, std::initializer_list<const IID*> chain) : Fake<I>(chain), m_mediaType(mediaType) {}

  HRESULT STDMETHODCALLTYPE get_MediaType(LONG* value) override { return Give(value, m_mediaType); }
  // Drops the old contents, fills the new buffer with zeros and sets the data size to the whole of
  // it. A pointer obtained earlier from get_Buffer must not be used after this call.
  HRESULT STDMETHODCALLTYPE AllocateBuffer(LONG size) override {
    if (size < 0) return E_INVALIDARG;
    m_buffer.assign(static_cast<size_t>(size), 0);
    m_dataSize = size;
    return S_OK;
  }
  // Lends a pointer into the vector; the object keeps ownership, and the pointer is good only
  // while the object lives and is not allocated again.
  HRESULT STDMETHODCALLTYPE get_Buffer(BYTE** value) override { return Give(value, m_buffer.data()); }
  HRESULT STDMETHODCALLTYPE get_DataSize(LONG* value) override { return Give(value, m_dataSize); }
  HRESULT STDMETHODCALLTYPE put_DataSize(LONG value) override {
    // The data size may shrink and grow again within the allocation but not pass it: after
    // AllocateBuffer(6), 0 to 6 are accepted and 7 is refused. The sign is tested first because a
    // negative value would turn huge in the cast to size_t.
    if (value < 0 || static_cast<size_t>(value) > m_buffer.size()) return E_INVALIDARG;
    m_dataSize = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Discontinuity(VARIANT_BOOL* value) override { return Give(value, m_discontinuity); }
  HRESULT STDMETHODCALLTYPE put_Discontinuity(VARIANT_BOOL value) override { return Take(m_discontinuity, value); }
  HRESULT STDMETHODCALLTYPE get_TimeStamp(double* value) override { return Give(value, m_timeStamp); }
  HRESULT STDMETHODCALLTYPE put_TimeStamp(double value) override { return Take(m_timeStamp, value); }
  HRESULT STDMETHODCALLTYPE get_Duration(double* value) override { return Give(value, m_duration); }
  HRESULT STDMETHODCALLTYPE put_Duration(double value) override { return Take(m_duration, value); }

 protected:
  // T is deduced from both arguments, so a getter whose out parameter differs in type from its
  // member does not compile.
  template <typename T>
  static HRESULT Give(T* out, T value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
  }
  template <typename T>
  static HRESULT Take(T& member, T value) {
    member = value;
    return S_OK;
  }

 private:
  LONG m_mediaType;
  std::vector<BYTE> m_buffer;
  LONG m_dataSize = 0;
  VARIANT_BOOL m_discontinuity = VARIANT_FALSE;
  double m_timeStamp = 0;
  double m_duration = 0;
};

constexpr LONG kCompressedVideoFrame = 202;
constexpr LONG kSoundBuffer = 1;  // any value: callers of sound buffers do not read it

class FakeCompressedFrame final : public FakeMediaData<ICompressedVideoFrame> {
 public:
  FakeCompressedFrame() : FakeMediaData(kCompressedVideoFrame, {&IID_IMediaData, &IID_ICompressedVideoFrame}) {}
  HRESULT STDMETHODCALLTYPE put_FourCC(LONG value) override { return Take(m_fourCC, value); }
  HRESULT STDMETHODCALLTYPE get_KeyFrame(LONG* value) override { return Give(value, m_keyFrame); }
  HRESULT STDMETHODCALLTYPE put_KeyFrame(LONG value) override { return Take(m_keyFrame, value); }
  // A plain accessor for the test, reached through the concrete class, to see what put_FourCC
  // stored.
  LONG fourCC() const { return m_fourCC; }

 private:
  LONG m_fourCC = 0;
  LONG m_keyFrame = 0;
};

class FakeAudioData final : public FakeMediaData<IAudioData> {
 public:
  FakeAudioData() : FakeMediaData(kSoundBuffer, {&IID_IMediaData, &IID_IAudioData}) {}
};

class FakeOutputFormat final : public Fake<IAudioOutputFormat> {
 public:
  // The four values are fixed at construction; this object is a snapshot that later codec calls do
  // not change.
  FakeOutputFormat(LONG rate, LONG channels, LONG bits, LONG dataRate)
      : Fake({&IID_IAudioOutputFormat}), m_rate(rate), m_channels(channels), m_bits(bits), m_dataRate(dataRate) {}
  // The comma operator stores first and then yields S_OK. There is no null check, so callers must
  // pass a valid pointer.
  HRESULT STDMETHODCALLTYPE get_SampleRate(LONG* v) override { return (*v = m_rate), S_OK; }
  HRESULT STDMETHODCALLTYPE get_DataRate(LONG* v) override { return (*v = m_dataRate), S_OK; }
  HRESULT STDMETHODCALLTYPE get_Channels(LONG* v) override { return (*v = m_channels), S_OK; }
  HRESULT STDMETHODCALLTYPE get_BitsPerSample(LONG* v) override { return (*v = m_bits), S_OK; }

 private:
  LONG m_rate, m_channels, m_bits, m_dataRate;
};

// An MP3 format as the offered-format list configures it and writing hands it on.
class FakeMp3Format final : public Fake<IMp3AudioFormat> {
 public:
  // Lists the whole path from IMediaFormat to IMp3AudioFormat, so the object can be held by any of
  // the three and queried for the others.
  FakeMp3Format() : Fake({&IID_IMediaFormat, &IID_IAudioFormat, &IID_IMp3AudioFormat}) {}
  // The copy constructor carries over every setting, while the base gives the copy a reference
  // count of 1, which passes to the caller.
  HRESULT STDMETHODCALLTYPE Clone(IMediaFormat** copy) override {
    auto* c = new FakeMp3Format(*this);
    *copy = c;
    return S_OK;
  }
  // Assigns a fresh object over this one. The assignment operator below moves settings only, so
  // references already held on this object stay counted.
  HRESULT STDMETHODCALLTYPE SetDefaults() override {
    *this = FakeMp3Format();
    return S_OK;
  }
  // Accepts any object that answers IAudioFormat and takes just four values from it. The format
  // tag, option, channel mask and flags keep what they had.
  HRESULT STDMETHODCALLTYPE CopyFrom(IMediaFormat* source) override {
    ComPtr<IAudioFormat> audio;
    if (FAILED(ComPtr<IMediaFormat>(source).QueryTo(audio))) return E_INVALIDARG;
    // The getters write straight into this object's members.
    audio->get_SampleRate(&sampleRate);
    audio->get_BitRate(&bitRate);
    audio->get_Channels(&channels);
    audio->get_BitsPerSample(&bitsPerSample);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_FormatTag(LONG v) override { return (formatTag = v), S_OK; }
  HRESULT STDMETHODCALLTYPE get_SampleRate(LONG* v) override { return (*v = sampleRate), S_OK; }
  HRESULT STDMETHODCALLTYPE put_SampleRate(LONG v) override { return (sampleRate = v), S_OK; }
  HRESULT STDMETHODCALLTYPE get_BitRate(LONG* v) override { return (*v = bitRate), S_OK; }
  HRESULT STDMETHODCALLTYPE put_BitRate(LONG v) override { return (bitRate = v), S_OK; }
  HRESULT STDMETHODCALLTYPE get_Channels(LONG* v) override { return (*v = channels), S_OK; }
  HRESULT STDMETHODCALLTYPE put_Channels(LONG v) override { return (channels = v), S_OK; }
  HRESULT STDMETHODCALLTYPE get_BitsPerSample(LONG* v) override { return (*v = bitsPerSample), S_OK; }
  HRESULT STDMETHODCALLTYPE put_BitsPerSample(LONG v) override { return (bitsPerSample = v), S_OK; }
  HRESULT STDMETHODCALLTYPE put_Option(LONG v) override { return (option = v), S_OK; }
  HRESULT STDMETHODCALLTYPE put_ChannelMask(LONG v) override { return (channelMask = v), S_OK; }
  // The methods count flags from 1 and the array from 0, so Mp3Flag1 lands in flags[0] and
  // Mp3Flag6 in flags[5].
  HRESULT STDMETHODCALLTYPE put_Mp3Flag1(VARIANT_BOOL v) override { return Flag(0, v); }
  HRESULT STDMETHODCALLTYPE put_Mp3Flag2(VARIANT_BOOL v) override { return Flag(1, v); }
  HRESULT STDMETHODCALLTYPE put_Mp3Flag3(VARIANT_BOOL v) override { return Flag(2, v); }
  HRESULT STDMETHODCALLTYPE put_Mp3Flag4(VARIANT_BOOL v) override { return Flag(3, v); }
  HRESULT STDMETHODCALLTYPE put_Mp3Flag5(VARIANT_BOOL v) override { return Flag(4, v); }
  HRESULT STDMETHODCALLTYPE put_Mp3Flag6(VARIANT_BOOL v) override { return Flag(5, v); }

  // These initial values are also what SetDefaults restores; the tests rely on the rate of 44100.
  LONG formatTag = 0, sampleRate = 44100, bitRate = 128000, channels = 2, bitsPerSample = 16;
  LONG option = 0, channelMask = 0;
  // Flag numbers, counted from 1, in the order the setters were called; a flag set twice appears
  // twice.
  std::vector<int> flagOrder;
  VARIANT_BOOL flags[6] = {};

 private:
  FakeMp3Format(const FakeMp3Format& other) = default;
  // Written by hand because the base's assignment is deleted, to protect the reference count and
  // chain. A new setting must be added here as well, or SetDefaults will not reset it.
  FakeMp3Format& operator=(const FakeMp3Format& other) {
    formatTag = other.formatTag;
    sampleRate = other.sampleRate;
    bitRate = other.bitRate;
    channels = other.channels;
    bitsPerSample = other.bitsPerSample;
    option = other.option;
    channelMask = other.channelMask;
    flagOrder = other.flagOrder;
    std::copy(std::begin(other.flags), std::end(other.flags), flags);
    return *this;
  }
  HRESULT Flag(int index, VARIANT_BOOL v) {
    flags[index] = v;
    flagOrder.push_back(index + 1);
    return S_OK;
  }
};

// Decodes by copying the sound bytes after the wave format header twice over.
class FakeAudioCodec final : public Fake<IAudioCodec> {
 public:
  FakeAudioCodec() : Fake({&IID_IAudioCodec}) {}
  HRESULT STDMETHODCALLTYPE put_Mode(LONG value) override { return (mode = value), S_OK; }
  // Reads the source through IMediaData, so any media object will do, and returns a new sound
  // object whose reference the caller owns. Output is cleared first and stays null on each
  // failure.
  HRESULT STDMETHODCALLTYPE Convert(IUnknown* source, IUnknown** output) override {
    *output = nullptr;
    ComPtr<IMediaData> in;
    if (FAILED(ComPtr<IUnknown>(source).QueryTo(in))) return E_INVALIDARG;
    BYTE* bytes = nullptr;
    LONG size = 0;
    in->get_Buffer(&bytes);
    in->get_DataSize(&size);
    // Anything shorter than the 18-byte header would make the sound length negative. Exactly 18 is
    // accepted and yields a bare header.
    if (size < 18) return E_INVALIDARG;
    const LONG sound = size - 18;
    auto out = ComPtr<IAudioData>::Attach(new FakeAudioData());
    // AllocateBuffer also sets the data size, so no put_DataSize follows. A 22-byte source has 4
    // sound bytes and gives 18 + 8 = 26.
    out->AllocateBuffer(18 + 2 * sound);
    BYTE* o = nullptr;
    out->get_Buffer(&o);
    // The header goes over unchanged, so the output still carries the source's format tag.
    std::memcpy(o, bytes, 18);
    std::memcpy(o + 18, bytes + 18, static_cast<size_t>(sound));
    std::memcpy(o + 18 + sound, bytes + 18, static_cast<size_t>(sound));
    *output = out.detach();
    return S_OK;
  }
  // Stored in argument order; get_OutputFormat reads the first three entries by index.
  HRESULT STDMETHODCALLTYPE SetInputFormat(LONG rate, LONG ch, LONG bits, LONG kind) override {
    inputFormat = {rate, ch, bits, kind};
    return S_OK;
  }
  // Keeps the format object itself, not a copy, so changes made to it later are visible through
  // target.
  HRESULT STDMETHODCALLTYPE put_TargetFormat(IAudioFormat* format) override {
    target = ComPtr<IAudioFormat>(format);
    return S_OK;
  }
  // Echoes the rate, channels and bits from SetInputFormat; the data rate is a constant that does
  // not follow them. Each call makes a new object with one reference for the caller.
  HRESULT STDMETHODCALLTYPE get_OutputFormat(IAudioOutputFormat** format) override {
    *format = new FakeOutputFormat(inputFormat[0], inputFormat[1], inputFormat[2], 1411200);
    return S_OK;
  }

  LONG mode = 0;
  // Starts with four entries so that get_OutputFormat can index it even before SetInputFormat has
  // been called.
  std::vector<LONG> inputFormat = {0, 0, 0, 0};
  ComPtr<IAudioFormat> target;
};

// The compressed frame as reading builds it from a tag's payload for the video codec.
ComPtr<ICompressedVideoFrame> BuildFrame(IUnknown* object, const std::vector<BYTE>& payload, LONG fourCC) {
  ComPtr<ICompressedVideoFrame> frame;
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so cannot be
  // used in a function that returns one.
  EXPECT_EQ(ComPtr<IUnknown>(object).QueryTo(frame), S_OK);
  const LONG length = static_cast<LONG>(payload.size());
  EXPECT_EQ(frame->AllocateBuffer(length), S_OK);
  // The order matters: the size is checked against the allocation, so AllocateBuffer has to come
  // first, and the buffer pointer is fetched only after it.
  EXPECT_EQ(frame->put_DataSize(length), S_OK);
  BYTE* buffer = nullptr;
  EXPECT_EQ(frame->get_Buffer(&buffer), S_OK);
  std::copy(payload.begin(), payload.end(), buffer);
  EXPECT_EQ(frame->put_FourCC(fourCC), S_OK);
  return frame;
}

TEST(MediaData, FrameBuiltForTheCodecReadsBackAsWritingReadsIt) {
  const std::vector<BYTE> payload = {0x00, 0x00, 0x84, 0x00, 0x81, 0x40};
  // The first character goes in the lowest byte: 0x48, 0x32, 0x36, 0x33 make 0x33363248. Shifts
  // bind tighter than the bitwise or, so no parentheses are needed.
  const LONG h263 = 'H' | '2' << 8 | '6' << 16 | '3' << 24;
  auto* object = new FakeCompressedFrame();
  // Takes over the reference from new; the raw pointer above stays usable for as long as owner
  // lives.
  auto owner = ComPtr<IUnknown>::Attach(static_cast<ICompressedVideoFrame*>(object));
  ComPtr<ICompressedVideoFrame> frame = BuildFrame(owner.get(), payload, h263);
  ASSERT_TRUE(frame);
  EXPECT_EQ(object->fourCC(), h263);
  // Reading stamps the decoded frame through the base interface.
  ComPtr<IMediaData> data;
  ASSERT_EQ(frame.QueryTo(data), S_OK);
  // A third has no exact binary form, so a value narrowed to float or rounded to an integer on the
  // way would show up in the comparison below.
  EXPECT_EQ(data->put_TimeStamp(1000.0 / 3), S_OK);
  EXPECT_EQ(data->put_Duration(40.0), S_OK);
  EXPECT_EQ(data->put_Discontinuity(VARIANT_TRUE), S_OK);
  EXPECT_EQ(frame->put_KeyFrame(1), S_OK);

  // Writing takes a compressed frame apart member by member.
  LONG type = 0, size = 0, key = 0;
  VARIANT_BOOL mark = 0;
  double time = 0, duration = 0;
  BYTE* bytes = nullptr;
  EXPECT_EQ(data->get_MediaType(&type), S_OK);
  EXPECT_EQ(data->get_Discontinuity(&mark), S_OK);
  EXPECT_EQ(data->get_TimeStamp(&time), S_OK);
  EXPECT_EQ(data->get_Duration(&duration), S_OK);
  // Size and buffer are read through the frame pointer and the timing through the base pointer;
  // both reach the same object.
  EXPECT_EQ(frame->get_Buffer(&bytes), S_OK);
  EXPECT_EQ(frame->get_DataSize(&size), S_OK);
  EXPECT_EQ(frame->get_KeyFrame(&key), S_OK);
  EXPECT_EQ(type, kCompressedVideoFrame);
  EXPECT_EQ(mark, VARIANT_TRUE);
  EXPECT_DOUBLE_EQ(time, 1000.0 / 3);
  EXPECT_DOUBLE_EQ(duration, 40.0);
  EXPECT_EQ(key, 1);
  // Fatal on a mismatch, because the next line uses size as the length of the range it reads.
  ASSERT_EQ(size, static_cast<LONG>(payload.size()));
  EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), payload);
  // A sound buffer is no compressed frame.
  auto sound = ComPtr<IAudioData>::Attach(new FakeAudioData());
  ComPtr<ICompressedVideoFrame> notAFrame;
  // The sound object's chain lists only IMediaData and IAudioData.
  EXPECT_EQ(sound.QueryTo(notAFrame), E_NOINTERFACE);
}

// A wave format header of 18 bytes: tag, channels, rate, bytes per second, align, bits, cbSize.
std::vector<BYTE> WaveHeader(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  // Starting from zeros leaves the align field at offset 12 and cbSize at offset 16 as 0.
  std::vector<BYTE> h(18, 0);
  // Writes the low byte first whatever the machine's byte order: 22050 is 0x5622 and is stored as
  // 0x22, 0x56.
  auto put16 = [&](size_t at, uint16_t v) { h[at] = BYTE(v), h[at + 1] = BYTE(v >> 8); };
  // Low half first, then the high half two bytes on, which keeps the whole value little-endian.
  auto put32 = [&](size_t at, uint32_t v) { put16(at, uint16_t(v)), put16(at + 2, uint16_t(v >> 16)); };
  put16(0, tag);
  put16(2, channels);
  put32(4, rate);
  // A fixed figure that does not follow the rate, channels or bits passed in.
  put32(8, 16000);
  put16(14, bits);
  return h;
}

TEST(MediaAudioCodec, DecodesATagAndReportsItsOutputAsOpeningDoes) {
  auto codec = ComPtr<IAudioCodec>::Attach(new FakeAudioCodec());
  // The rate, channels and bits given here are the values expected back from get_OutputFormat at
  // the end.
  EXPECT_EQ(codec->SetInputFormat(22050, 2, 16, 2), S_OK);
  EXPECT_EQ(codec->put_Mode(20), S_OK);

  // The compressed object: header, then the tag's payload.
  const std::vector<BYTE> payload = {0xFF, 0xFB, 0x90, 0x64};
  std::vector<BYTE> contents = WaveHeader(85, 2, 22050, 16);
  contents.insert(contents.end(), payload.begin(), payload.end());
  auto compressed = ComPtr<IAudioData>::Attach(new FakeAudioData());
  // 18 header bytes and 4 of payload make 22, and the data size is set along with the buffer.
  ASSERT_EQ(compressed->AllocateBuffer(static_cast<LONG>(contents.size())), S_OK);
  BYTE* buffer = nullptr;
  ASSERT_EQ(compressed->get_Buffer(&buffer), S_OK);
  ASSERT_TRUE(buffer);
  std::copy(contents.begin(), contents.end(), buffer);

  ComPtr<IUnknown> result;
  ASSERT_EQ(codec->Convert(compressed.get(), result.put()), S_OK);
  ComPtr<IAudioData> decoded;
  // Convert hands back a bare IUnknown, so the sound interface has to be queried before the size
  // and buffer can be read.
  ASSERT_EQ(result.QueryTo(decoded), S_OK);
  LONG size = 0;
  ASSERT_EQ(decoded->get_DataSize(&size), S_OK);
  // The fake doubles the 4 sound bytes, so the size here is 26.
  EXPECT_GT(size, 18);  // more than a bare header: opening stops probing here
  BYTE* pcm = nullptr;
  ASSERT_EQ(decoded->get_Buffer(&pcm), S_OK);
  EXPECT_EQ(std::vector<BYTE>(pcm, pcm + 18), WaveHeader(85, 2, 22050, 16));

  ComPtr<IAudioOutputFormat> output;
  ASSERT_EQ(codec->get_OutputFormat(output.put()), S_OK);
  LONG channels = 0, rate = 0, bits = 0, dataRate = 0;
  EXPECT_EQ(output->get_Channels(&channels), S_OK);
  EXPECT_EQ(output->get_SampleRate(&rate), S_OK);
  EXPECT_EQ(output->get_BitsPerSample(&bits), S_OK);
  EXPECT_EQ(output->get_DataRate(&dataRate), S_OK);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, 22050);
  EXPECT_EQ(bits, 16);
  EXPECT_EQ(dataRate, 1411200);
}

TEST(MediaAudioCodec, TakesTheHeldMp3FormatAsItsTarget) {
  // The offered MP3 format: created as IAudioFormat, configured through IMp3AudioFormat.
  auto* mp3 = new FakeMp3Format();
  // Attach takes over the first reference; mp3 remains as a plain pointer for looking at the
  // fake's public fields.
  auto offered = ComPtr<IAudioFormat>::Attach(mp3);
  ComPtr<IMp3AudioFormat> settings;
  ASSERT_EQ(offered.QueryTo(settings), S_OK);
  // Flag 2 is set last on purpose of the check below: the recorded order, not just the final
  // values, must come through.
  settings->put_Mp3Flag1(VARIANT_TRUE);
  settings->put_Mp3Flag3(VARIANT_FALSE);
  settings->put_Mp3Flag4(VARIANT_TRUE);
  settings->put_Mp3Flag5(VARIANT_FALSE);
  settings->put_Mp3Flag6(VARIANT_TRUE);
  settings->put_Mp3Flag2(VARIANT_FALSE);
  EXPECT_EQ(offered->put_FormatTag(85), S_OK);
  // The record is read from the object behind offered, which shows that settings refers to that
  // same object.
  EXPECT_EQ(mp3->flagOrder, (std::vector<int>{1, 3, 4, 5, 6, 2}));
  EXPECT_EQ(mp3->flags[0], VARIANT_TRUE);
  EXPECT_EQ(mp3->flags[1], VARIANT_FALSE);

  // Writing hands the held format to the codec without a cast, then sets the mode.
  auto codec = ComPtr<IAudioCodec>::Attach(new FakeAudioCodec());
  // The downcast is valid because the object was created as a FakeAudioCodec on the line before.
  auto* fake = static_cast<FakeAudioCodec*>(codec.get());
  EXPECT_EQ(codec->put_TargetFormat(settings.get()), S_OK);
  EXPECT_EQ(codec->put_Mode(1000), S_OK);
  // Both sides are IAudioFormat pointers, so equality means the codec holds the very object that
  // was offered and not a clone.
  EXPECT_EQ(fake->target.get(), static_cast<IAudioFormat*>(mp3));
  EXPECT_EQ(fake->mode, 1000);

  // The format property hands out a copy the host owns; later changes stay in the copy.
  ComPtr<IMediaFormat> copy;
  ASSERT_EQ(offered->Clone(copy.put()), S_OK);
  ComPtr<IAudioFormat> copied;
  ASSERT_EQ(copy.QueryTo(copied), S_OK);
  // Different addresses: the clone is a separate object, not another reference to the first.
  EXPECT_NE(copied.get(), offered.get());
  EXPECT_EQ(copied->put_SampleRate(22050), S_OK);
  LONG rate = 0;
  EXPECT_EQ(offered->get_SampleRate(&rate), S_OK);
  // The original still has its default of 44100 although the copy was set to 22050.
  EXPECT_EQ(rate, 44100);
  // And CopyFrom takes any format the caller holds.
  EXPECT_EQ(offered->CopyFrom(copied.get()), S_OK);
  // The rate moves from 44100 to 22050 only now, through the explicit CopyFrom.
  EXPECT_EQ(offered->get_SampleRate(&rate), S_OK);
  EXPECT_EQ(rate, 22050);
}

TEST(MediaIdentifiers, AreDistinctAndMatchTheInterfaceDeclarations) {
  // The list is kept by hand, so a new identifier is checked only once it has been added here.
  const std::vector<const GUID*> ids = {
      &LIBID_TeloMedia, &IID_IMediaData, &IID_ICompressedVideoFrame, &IID_IUncompressedVideoFrame,
      &IID_IAudioData, &IID_IMediaFormat, &IID_IVideoFormat, &IID_ICodecVideoFormat, &IID_ICodecVideoFormatAlt,
      &IID_IAudioFormat, &IID_IMp3AudioFormat, &IID_IAudioOutputFormat, &IID_IVideoCodec, &IID_IAudioCodec,
      &IID_IVideoFrameTransform, &CLSID_CompressedVideoFrame, &CLSID_UncompressedVideoFrame, &CLSID_AudioData,
      &CLSID_VideoFormat, &CLSID_H263VideoFormat, &CLSID_CodecVideoFormat, &CLSID_AudioFormat,
      &CLSID_Mp3AudioFormat, &CLSID_VideoCodec, &CLSID_AudioCodec, &CLSID_VideoFrameTransform};
  // Compares the GUID contents, not the pointers. Ordering by address would count two equal
  // identifiers as distinct and the test could not fail. The byte order itself has no meaning; the
  // set needs only a consistent one.
  auto less = [](const GUID* a, const GUID* b) { return std::memcmp(a, b, sizeof(GUID)) < 0; };
  std::set<const GUID*, decltype(less)> distinct(less);
  for (const GUID* id : ids) {
    EXPECT_NE(*id, GUID_NULL);
    distinct.insert(id);
  }
  // Each repeated value is dropped by the set, so a single duplicate pair leaves it one short of
  // the list.
  EXPECT_EQ(distinct.size(), ids.size());
  // Smart pointers and __uuidof see the same identifiers the identifiers file defines.
  EXPECT_EQ(__uuidof(IMediaData), IID_IMediaData);
  // __uuidof takes the identifier attached to the interface declaration, while the IID constant is
  // defined separately; if the two differed, a typed query would ask for the wrong interface.
  EXPECT_EQ(__uuidof(ICompressedVideoFrame), IID_ICompressedVideoFrame);
  EXPECT_EQ(__uuidof(ICodecVideoFormatAlt), IID_ICodecVideoFormatAlt);
  EXPECT_EQ(__uuidof(IVideoFrameTransform), IID_IVideoFrameTransform);
}

}  // namespace
}  // namespace telo::test

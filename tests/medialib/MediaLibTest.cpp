/*
 * Registers a media library module for a whole test suite, and builds and reads back the frames,
 * sound buffers and codecs its tests use. RegisterModule starts COM and then loads the module into
 * a static that the suite's tests share; TearDownTestSuite undoes both in reverse. Around each
 * test the fixture checks that the module is registered and, afterwards, that no object of it is
 * alive. The builders go through the public interfaces as a host would, and record a failed call
 * as a test failure instead of throwing.
 */
#include "MediaLibTest.h"

#include <algorithm>

namespace telo::test {

std::unique_ptr<MediaLibModule> ModuleFixture::s_module;

// SUCCEEDED also accepts S_FALSE, for a thread where COM was already started; that too must be
// matched by a CoUninitialize. If COM does not start, s_module stays empty and SetUp fails the
// tests.
void ModuleFixture::RegisterModule(const char* path) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  s_module = std::make_unique<MediaLibModule>(path);
}

void ModuleFixture::TearDownTestSuite() {
  // The module goes first, while COM is still running.
  s_module.reset();
  CoUninitialize();
}

// A fatal failure here makes the test framework skip the test's body.
void ModuleFixture::SetUp() { ASSERT_TRUE(s_module && s_module->Registered()); }

// The body's local pointers are gone by now, so a count above 0 means a leaked reference or one
// still held by the fixture or the thread.
void ModuleFixture::TearDown() { EXPECT_EQ(s_module->LiveObjects(), 0); }

namespace {

// Makes a data object of the class, with a buffer of exactly the given size. The buffer must be
// allocated before get_Buffer can hand it out to be filled. Returns null if the object cannot be
// created.
ComPtr<IMediaData> Filled(REFCLSID clsid, const Bytes& bytes, Timing timing) {
  ComPtr<IMediaData> data;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IMediaData, data.put_void()), S_OK);
  if (!data) return data;
  EXPECT_EQ(data->AllocateBuffer(static_cast<LONG>(bytes.size())), S_OK);
  BYTE* buffer = nullptr;
  EXPECT_EQ(data->get_Buffer(&buffer), S_OK);
  if (buffer) std::copy(bytes.begin(), bytes.end(), buffer);
  EXPECT_EQ(data->put_TimeStamp(timing.time), S_OK);
  EXPECT_EQ(data->put_Duration(timing.duration), S_OK);
  return data;
}

}  // namespace

ComPtr<IVideoCodec> VideoCodecWithFormat(LONG fourCC, LONG width, LONG height, double frameRate) {
  ComPtr<IVideoCodec> codec = Create<IVideoCodec>(CLSID_VideoCodec);
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(codec->get_Format(unknown.put()), S_OK);
  ComPtr<IVideoFormat> format;
  EXPECT_EQ(unknown.QueryTo(format), S_OK);
  if (!format) return codec;
  EXPECT_EQ(format->put_FourCC(fourCC), S_OK);
  EXPECT_EQ(format->put_Width(width), S_OK);
  EXPECT_EQ(format->put_Height(height), S_OK);
  EXPECT_EQ(format->put_FrameRate(frameRate), S_OK);
  // Put back after the changes, so the codec has them whether get_Format gave its own format or a
  // copy.
  EXPECT_EQ(codec->put_Format(format.get()), S_OK);
  return codec;
}

ComPtr<IUnknown> CompressedFrame(const Bytes& bytes, LONG fourCC, Timing timing) {
  ComPtr<IMediaData> data = Filled(CLSID_CompressedVideoFrame, bytes, timing);
  ComPtr<ICompressedVideoFrame> frame;
  EXPECT_EQ(data.QueryTo(frame), S_OK);
  if (frame) {
    EXPECT_EQ(frame->put_FourCC(fourCC), S_OK);
  }
  return ComPtr<IUnknown>(data.get());
}

ComPtr<IUnknown> UncompressedFrame(LONG colorSpace, LONG width, LONG height, const Bytes& bytes,
                                   std::vector<LONG> strides, Timing timing) {
  ComPtr<IMediaData> data = Filled(CLSID_UncompressedVideoFrame, bytes, timing);
  ComPtr<IUncompressedVideoFrame> frame;
  EXPECT_EQ(data.QueryTo(frame), S_OK);
  if (!frame) return nullptr;
  EXPECT_EQ(frame->put_ColorSpace(colorSpace), S_OK);
  EXPECT_EQ(frame->put_Width(width), S_OK);
  EXPECT_EQ(frame->put_Height(height), S_OK);
  // The index is the plane. An empty list leaves the frame's own strides, and {5} sets only the
  // first plane's.
  for (size_t i = 0; i < strides.size(); ++i) EXPECT_EQ(frame->SetStride(static_cast<LONG>(i), strides[i]), S_OK);
  return ComPtr<IUnknown>(data.get());
}

ComPtr<IUnknown> SoundBuffer(const Bytes& contents, Timing timing) {
  return ComPtr<IUnknown>(Filled(CLSID_AudioData, contents, timing).get());
}

// Copies the bytes out, so the result outlives the object. An empty result can mean a failed call
// as well as no data, so tests compare the size or the contents.
Bytes BytesOf(IUnknown* object) {
  ComPtr<IMediaData> data;
  EXPECT_EQ(object->QueryInterface(IID_IMediaData, data.put_void()), S_OK);
  BYTE* buffer = nullptr;
  LONG size = 0;
  if (!data || FAILED(data->get_Buffer(&buffer)) || FAILED(data->get_DataSize(&size)) || !buffer) return {};
  return Bytes(buffer, buffer + size);
}

Timing TimingOf(IUnknown* object) {
  ComPtr<IMediaData> data;
  Timing timing;
  EXPECT_EQ(object->QueryInterface(IID_IMediaData, data.put_void()), S_OK);
  if (!data) return timing;
  EXPECT_EQ(data->get_TimeStamp(&timing.time), S_OK);
  EXPECT_EQ(data->get_Duration(&timing.duration), S_OK);
  return timing;
}

// Writes 2 + 2 + 4 + 4 + 2 + 2 + 2 = 18 bytes, low byte first: a rate of 22050, which is 0x5622,
// becomes 22 56 00 00.
Bytes WaveHeader(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond, uint16_t blockAlign,
                 uint16_t bits, uint16_t extraSize) {
  Bytes h;
  auto put = [&h](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) h.push_back(static_cast<BYTE>(value >> (8 * i)));
  };
  put(tag, 2), put(channels, 2), put(rate, 4), put(bytesPerSecond, 4), put(blockAlign, 2), put(bits, 2);
  put(extraSize, 2);
  return h;
}

// Reads at most four bytes, the width of the result. Bytes past the end count as zero, so 22 56
// read with size 4 still gives 22050.
uint32_t LittleEndian(const Bytes& bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size && at + i < bytes.size(); ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  return joined;
}

}  // namespace telo::test

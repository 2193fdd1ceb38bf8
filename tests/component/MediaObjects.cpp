/*
 * Builds the media library's objects that tests hand to the component: pictures, compressed frames
 * and sound buffers. Each builder takes the same path: it creates the object through COM, copies
 * the bytes into the buffer the object allocates, sets the properties it needs and returns the
 * object's IUnknown. The size, header and tone helpers only compute, so a test can also call them
 * for the data it expects. No state is kept between calls.
 */
#include "MediaObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace telo::test {

namespace {

constexpr LONG kI420 = 1;

// A failed creation is recorded as a test failure and gives a null pointer, which the builders
// check before they go on.
template <typename I>
ComPtr<I> Make(REFCLSID clsid, REFIID iid) {
  ComPtr<I> made;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, made.put_void()), S_OK);
  return made;
}

// Fills the object's buffer with `bytes`.
void Fill(IMediaData* data, const std::vector<uint8_t>& bytes) {
  // ASSERT_EQ needs a function returning void and leaves only this one, so after a failure here
  // the builder still sets its properties and returns the object.
  ASSERT_EQ(data->AllocateBuffer(static_cast<LONG>(bytes.size())), S_OK);
  BYTE* buffer = nullptr;
  ASSERT_EQ(data->get_Buffer(&buffer), S_OK);
  // An empty vector may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
}

// Lowest byte first: 44100 is 0xAC44 and in four bytes becomes 44 AC 00 00.
void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// COM promises one stable pointer per object only for IID_IUnknown, so the query, not a cast,
// gives the pointer that can be compared for identity.
ComPtr<IUnknown> AsUnknown(IUnknown* object) {
  ComPtr<IUnknown> unknown;
  if (object) {
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, unknown.put_void()), S_OK);
  }
  return unknown;
}

}  // namespace

size_t MediaObjects::I420Size(LONG width, LONG height) {
  // Odd sides round up for the chroma planes: 5 x 3 has 15 luma bytes and two planes of 3 x 2, 27
  // in all.
  const size_t chroma = static_cast<size_t>((width + 1) / 2) * static_cast<size_t>((height + 1) / 2);
  return static_cast<size_t>(width) * static_cast<size_t>(height) + 2 * chroma;
}

ComPtr<IUnknown> MediaObjects::Picture(LONG width, LONG height, double time, double duration, bool discontinuity,
                                       uint8_t seed) {
  auto frame = Make<IUncompressedVideoFrame>(CLSID_UncompressedVideoFrame, IID_IUncompressedVideoFrame);
  if (!frame) return nullptr;
  EXPECT_EQ(frame->put_ColorSpace(kI420), S_OK);
  EXPECT_EQ(frame->put_Width(width), S_OK);
  EXPECT_EQ(frame->put_Height(height), S_OK);
  std::vector<uint8_t> bytes(I420Size(width, height));
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed + i);
  Fill(frame.get(), bytes);
  EXPECT_EQ(frame->put_TimeStamp(time), S_OK);
  EXPECT_EQ(frame->put_Duration(duration), S_OK);
  EXPECT_EQ(frame->put_Discontinuity(discontinuity ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
  return AsUnknown(frame.get());
}

ComPtr<IUnknown> MediaObjects::Compressed(const std::vector<uint8_t>& bytes, double duration, LONG keyFrame) {
  auto frame = Make<ICompressedVideoFrame>(CLSID_CompressedVideoFrame, IID_ICompressedVideoFrame);
  if (!frame) return nullptr;
  Fill(frame.get(), bytes);
  EXPECT_EQ(frame->put_Duration(duration), S_OK);
  EXPECT_EQ(frame->put_KeyFrame(keyFrame), S_OK);
  return AsUnknown(frame.get());
}

std::vector<uint8_t> MediaObjects::Tone(LONG rate, int first, int count) {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<uint8_t> bytes;
  for (int i = first; i < first + count; ++i) {
    // The phase comes from the absolute sample index, so samples 0 to 99 and then 100 to 199 join
    // without a click.
    const auto value = static_cast<int16_t>(8000 * std::sin(2 * kPi * 440.0 * i / rate));
    for (int channel = 0; channel < 2; ++channel) {
      bytes.push_back(static_cast<uint8_t>(value));
      bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
    }
  }
  return bytes;
}

std::vector<uint8_t> MediaObjects::PcmHeader(LONG rate, LONG channels, LONG bits) {
  std::vector<uint8_t> header;
  // For 44100 Hz, 16-bit stereo this is 4 bytes, which makes 176400 bytes a second.
  const uint32_t blockAlign = static_cast<uint32_t>(channels * bits / 8);
  PutLittleEndian(header, 1, 2);
  PutLittleEndian(header, static_cast<uint32_t>(channels), 2);
  PutLittleEndian(header, static_cast<uint32_t>(rate), 4);
  PutLittleEndian(header, static_cast<uint32_t>(rate) * blockAlign, 4);
  PutLittleEndian(header, blockAlign, 2);
  PutLittleEndian(header, static_cast<uint32_t>(bits), 2);
  PutLittleEndian(header, 0, 2);
  return header;
}

ComPtr<IUnknown> MediaObjects::Pcm(LONG rate, LONG channels, LONG bits, const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> buffer = PcmHeader(rate, channels, bits);
  buffer.insert(buffer.end(), samples.begin(), samples.end());
  auto sound = Make<IAudioData>(CLSID_AudioData, IID_IAudioData);
  if (!sound) return nullptr;
  Fill(sound.get(), buffer);
  return AsUnknown(sound.get());
}

ComPtr<IUnknown> MediaObjects::RawSound(const std::vector<uint8_t>& buffer, double duration) {
  auto sound = Make<IAudioData>(CLSID_AudioData, IID_IAudioData);
  if (!sound) return nullptr;
  Fill(sound.get(), buffer);
  EXPECT_EQ(sound->put_Duration(duration), S_OK);
  return AsUnknown(sound.get());
}

}  // namespace telo::test

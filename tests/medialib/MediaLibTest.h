// The registered reference module, objects made as callers make them, and the frames and
// sound buffers the tests feed the codec objects.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "MediaLibModule.h"
#include "TeloMedia.h"
#include "media/MediaClass.h"
#include "platform/Resources.h"

namespace telo::test {

using Bytes = std::vector<BYTE>;

constexpr LONG FourCC(const char (&text)[5]) {
  return static_cast<LONG>(static_cast<uint32_t>(BYTE(text[0])) | static_cast<uint32_t>(BYTE(text[1])) << 8 |
                           static_cast<uint32_t>(BYTE(text[2])) << 16 | static_cast<uint32_t>(BYTE(text[3])) << 24);
}

// A media object made as callers make it (MediaClass), expected to succeed.
template <typename I>
ComPtr<I> Create(REFCLSID clsid) {
  ComPtr<I> object;
  EXPECT_EQ(MediaClass(clsid).Create(object), S_OK);
  return object;
}

// One apartment and one registered module for each test suite; after every test no object
// of the module is alive.
class ModuleFixture : public ::testing::Test {
 protected:
  static void RegisterModule(const char* path);
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  static MediaLibModule& Module() { return *s_module; }

 private:
  static std::unique_ptr<MediaLibModule> s_module;
};

// The reference module.
class MediaLibTest : public ModuleFixture {
 protected:
  static void SetUpTestSuite() { RegisterModule(TELO_MEDIALIB_REFERENCE_MODULE); }
};

struct Timing {
  double time = 0.0;
  double duration = 0.0;
};

// A video codec whose own format has been filled as callers fill it, then handed back.
ComPtr<IVideoCodec> VideoCodecWithFormat(LONG fourCC, LONG width, LONG height, double frameRate);

ComPtr<IUnknown> CompressedFrame(const Bytes& bytes, LONG fourCC, Timing timing = {});
// Strides 0: the colour space's own row lengths.
ComPtr<IUnknown> UncompressedFrame(LONG colorSpace, LONG width, LONG height, const Bytes& bytes,
                                   std::vector<LONG> strides = {}, Timing timing = {});
ComPtr<IUnknown> SoundBuffer(const Bytes& contents, Timing timing = {});

// The buffer up to the data size.
Bytes BytesOf(IUnknown* data);
Timing TimingOf(IUnknown* data);

// An 18-byte WAVEFORMATEX.
Bytes WaveHeader(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond, uint16_t blockAlign,
                 uint16_t bits, uint16_t extraSize = 0);
uint32_t LittleEndian(const Bytes& bytes, size_t at, size_t size);
Bytes Concat(const Bytes& a, const Bytes& b);

}  // namespace telo::test

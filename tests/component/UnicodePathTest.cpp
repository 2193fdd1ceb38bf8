// A path is whatever BSTR the host hands in: a name outside the thread's ANSI code page
// (Cyrillic and CJK here) is created, written, opened and read like any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "MediaObjects.h"
#include "support/ComponentHost.h"
#include "support/TempFile.h"

namespace telo::test {
namespace {

constexpr LONG kWidth = 32;
constexpr LONG kHeight = 16;
constexpr uint8_t kSoundByte = 0x5A;

// A name no single-byte code page holds whole.
OleString UnicodePath() {
  return Wide(TELO_SCRATCH_DIR "/") + OLESTR("\u0432\u0438\u0434\u0435\u043e-\u89c6\u9891-\u30c6\u30b9\u30c8.flv");
}

// Removes the file before and after the test, through the wide API as it was made.
class UnicodeFile {
 public:
  UnicodeFile() : m_path(UnicodePath()) { DeleteFileW(m_path.c_str()); }
  UnicodeFile(const UnicodeFile&) = delete;
  UnicodeFile& operator=(const UnicodeFile&) = delete;
  ~UnicodeFile() { DeleteFileW(m_path.c_str()); }
  BSTR Bstr() const { return m_bstr.get(); }

 private:
  OleString m_path;
  UniqueBstr m_bstr = UniqueBstr::Copy(m_path.c_str());
};

template <typename Interface>
ComPtr<Interface> Offered(IFLVFile3* file, HRESULT (STDMETHODCALLTYPE IFLVFile3::*get)(LONG, IUnknown**), LONG index) {
  ComPtr<IUnknown> offered;
  EXPECT_EQ((file->*get)(index, offered.put()), S_OK);
  return offered ? offered.template Query<Interface>() : ComPtr<Interface>();
}

void ChooseFormats(IFLVFile3* file) {
  const auto video = Offered<IVideoFormat>(file, &IFLVFile3::get_availableVideoFormat, 0);
  ASSERT_TRUE(video);
  ASSERT_EQ(video->put_Width(kWidth), S_OK);
  ASSERT_EQ(video->put_Height(kHeight), S_OK);
  ASSERT_EQ(video->put_FrameRate(25.0), S_OK);
  ASSERT_EQ(video->put_BitRate(300000), S_OK);
  ASSERT_EQ(file->put_videoFormat(video.get()), S_OK);
  ASSERT_EQ(file->put_videoTracksCount(1), S_OK);
  const auto audio = Offered<IAudioFormat>(file, &IFLVFile3::get_availableAudioFormat, 2);
  ASSERT_TRUE(audio);
  ASSERT_EQ(audio->put_SampleRate(44100), S_OK);
  ASSERT_EQ(audio->put_Channels(2), S_OK);
  ASSERT_EQ(audio->put_BitsPerSample(16), S_OK);
  ASSERT_EQ(audio->put_BitRate(96000), S_OK);
  ASSERT_EQ(file->put_audioFormat(audio.get()), S_OK);
  ASSERT_EQ(file->put_audioTracksCount(1), S_OK);
}

std::vector<uint8_t> BufferOf(IUnknown* delivered) {
  ComPtr<IMediaData> media;
  if (!delivered || delivered->QueryInterface(IID_IMediaData, media.put_void()) != S_OK) return {};
  BYTE* buffer = nullptr;
  LONG size = 0;
  EXPECT_EQ(media->get_Buffer(&buffer), S_OK);
  EXPECT_EQ(media->get_DataSize(&size), S_OK);
  return buffer && size > 0 ? std::vector<uint8_t>(buffer, buffer + size) : std::vector<uint8_t>();
}

using UnicodePathTest = ComponentHost;

// The reference codecs echo what they are given: a picture comes back as its I420 bytes
// behind the decoder's 8-byte echo header, each sound byte as a sample frame of that byte.
TEST_F(UnicodePathTest, AFileNamedInCyrillicAndCjkIsWrittenAndReadBack) {
  const UnicodeFile flv;
  ChooseFormats(file.get());
  ASSERT_EQ(file->CreateFileA(flv.Bstr()), S_OK);
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(file->WriteVideo(MediaObjects::Picture(kWidth, kHeight, 40.0 * i, 40.0, false,
                                                     static_cast<uint8_t>(i * 50)).get()),
              S_OK);
  const std::vector<uint8_t> samples(1152 * 4, kSoundByte);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, samples).get()), S_OK);
  ASSERT_EQ(file->CloseFile(), S_OK);

  ASSERT_EQ(file->OpenFile(flv.Bstr()), S_OK);
  double videoDuration = 0;
  EXPECT_EQ(file->get_videoDuration(&videoDuration), S_OK);
  EXPECT_EQ(videoDuration, 120.0);
  const size_t pictureBytes = MediaObjects::I420Size(kWidth, kHeight);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ComPtr<IUnknown> picture;
    ASSERT_EQ(file->ReadVideo(picture.put()), S_OK);
    const std::vector<uint8_t> bytes = BufferOf(picture.get());
    ASSERT_EQ(bytes.size(), 8 + pictureBytes);
    for (size_t k = 0; k < pictureBytes; ++k) ASSERT_EQ(bytes[8 + k], static_cast<uint8_t>(i * 50 + k)) << k;
  }
  ComPtr<IUnknown> sound;
  ASSERT_EQ(file->ReadAudio(20.0, sound.put()), S_OK);
  const std::vector<uint8_t> pcm = BufferOf(sound.get());
  ASSERT_GE(pcm.size(), 18u);
  const size_t header = 18 + (pcm[16] | pcm[17] << 8);
  ASSERT_GT(pcm.size(), header);
  EXPECT_TRUE(std::all_of(pcm.begin() + header, pcm.end(), [](uint8_t b) { return b == kSoundByte; }));
  EXPECT_EQ(file->CloseFile(), S_OK);
}

}  // namespace
}  // namespace telo::test

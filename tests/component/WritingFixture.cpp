/*
 * Plays the host's part in the writing tests: it takes an offered format from the file object,
 * fills in its settings and hands it back with a track count of 1, then creates the file, writes
 * pictures and reads the result from disk. Formats and track counts have to be set before Create,
 * and again after each CloseFile, which clears the counts. All of it works on the fixture's
 * current file object, so a test that replaces the object must choose its formats anew.
 */
#include "WritingFixture.h"

#include "MediaObjects.h"
#include "platform/Text.h"

namespace telo::test {

// The ASSERT macros leave this helper but not the calling test, which runs on with a half-made
// setup after a failure here.
void WritingFixture::ChooseVideo(double frameRate, LONG index, LONG bitRate) {
  ComPtr<IUnknown> offered;
  ASSERT_EQ(file->get_availableVideoFormat(index, offered.put()), S_OK);
  ComPtr<IVideoFormat> format;
  ASSERT_EQ(offered.QueryTo(format), S_OK);
  ASSERT_EQ(format->put_Width(kWidth), S_OK);
  ASSERT_EQ(format->put_Height(kHeight), S_OK);
  ASSERT_EQ(format->put_FrameRate(frameRate), S_OK);
  ASSERT_EQ(format->put_BitRate(bitRate), S_OK);
  ASSERT_EQ(file->put_videoFormat(format.get()), S_OK);
  ASSERT_EQ(file->put_videoTracksCount(1), S_OK);
}

LONG WritingFixture::OfferedVideoIndex(DWORD fourCC) {
  LONG count = 0;
  EXPECT_EQ(file->get_availableVideoFormatsCount(&count), S_OK);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IUnknown> offered;
    ComPtr<IVideoFormat> format;
    LONG code = 0;
    // An entry that fails at some step is passed over, so one bad offer does not hide a later
    // match.
    if (file->get_availableVideoFormat(i, offered.put()) == S_OK && offered && offered.QueryTo(format) == S_OK &&
        format->get_FourCC(&code) == S_OK && static_cast<DWORD>(code) == fourCC)
      return i;
  }
  return -1;
}

void WritingFixture::ChooseAudio(LONG rate, LONG channels, LONG bits, LONG bitRate, LONG index) {
  ComPtr<IUnknown> offered;
  ASSERT_EQ(file->get_availableAudioFormat(index, offered.put()), S_OK);
  ComPtr<IAudioFormat> format;
  ASSERT_EQ(offered.QueryTo(format), S_OK);
  ASSERT_EQ(format->put_SampleRate(rate), S_OK);
  ASSERT_EQ(format->put_Channels(channels), S_OK);
  ASSERT_EQ(format->put_BitsPerSample(bits), S_OK);
  ASSERT_EQ(format->put_BitRate(bitRate), S_OK);
  ASSERT_EQ(file->put_audioFormat(format.get()), S_OK);
  ASSERT_EQ(file->put_audioTracksCount(1), S_OK);
}

HRESULT WritingFixture::Create() {
  const UniqueBstr path = UniqueBstr::Copy(output.WidePath().c_str());
  // Takes a wide path as a BSTR, despite the A in its name.
  return file->CreateFileA(path.get());
}

HRESULT WritingFixture::WriteVideoAt(double time, double duration, bool discontinuity) {
  const ComPtr<IUnknown> frame = MediaObjects::Picture(kWidth, kHeight, time, duration, discontinuity);
  // E_FAIL keeps a picture that could not be made apart from the library's own answer to a null
  // frame.
  return frame ? file->WriteVideo(frame.get()) : E_FAIL;
}

FlvFileView WritingFixture::CloseAndRead() {
  EXPECT_EQ(file->CloseFile(), S_OK);
  return Read();
}

CodecBehaviour CompressorFor(DWORD fourcc) {
  CodecBehaviour behaviour;
  behaviour.fourcc = fourcc;
  return behaviour;
}

// GetErrorInfo clears the thread's error object, so a second call without a new failure returns
// the placeholder text.
std::string TakeErrorDescription() {
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.put()) != S_OK || !info) return "(no error object)";
  UniqueBstr description;
  info->GetDescription(description.put());
  return WideToAnsi(description.get(), description.length());
}

}  // namespace telo::test

/*
 * Puts test files on disk, opens them through the component's interface and unpacks what it
 * delivers into plain structs. The read helpers expect S_OK and pass the object on to FrameOf or
 * SoundOf. A null delivery is no failure there: it gives a struct with present false, which the
 * test has to check. A failed expectation is reported without ending the test, so the helpers
 * still return a value.
 */
#include "ReaderFixture.h"

#include <cstring>

namespace telo::test {

HRESULT ReaderFixture::Open(const FlvBuilder& flv) { return OpenPath(Write(flv.Bytes())); }

std::string ReaderFixture::Write(const std::vector<uint8_t>& bytes) {
  // The count of files so far goes into the name, 0.flv and then 1.flv, so files of one test don't
  // share a name. Keeping the TempFile in the list lets it outlive this call.
  m_files.push_back(std::make_unique<TempFile>(std::to_string(m_files.size()) + ".flv"));
  m_files.back()->Write(bytes);
  return m_files.back()->Path();
}

HRESULT ReaderFixture::OpenPath(const std::string& path) {
  // OpenFile takes a BSTR, and name owns it until the call has returned.
  const UniqueBstr name = UniqueBstr::Copy(Wide(path).c_str());
  return file->OpenFile(name.get());
}

Frame FrameOf(IUnknown* delivered) {
  Frame frame;
  if (!delivered) return frame;
  ComPtr<IMediaData> media;
  EXPECT_EQ(delivered->QueryInterface(IID_IMediaData, media.put_void()), S_OK);
  if (!media) return frame;
  frame.present = true;
  EXPECT_EQ(media->get_TimeStamp(&frame.time), S_OK);
  EXPECT_EQ(media->get_Duration(&frame.duration), S_OK);
  EXPECT_EQ(media->get_Discontinuity(&frame.discontinuity), S_OK);
  BYTE* buffer = nullptr;
  LONG size = 0;
  EXPECT_EQ(media->get_Buffer(&buffer), S_OK);
  EXPECT_EQ(media->get_DataSize(&size), S_OK);
  // The echo is a 4-byte FourCC and a 4-byte length, so a shorter buffer can't be split. The frame
  // returned here has present and its times set but no bytes.
  if (!buffer || size < 8) {
    ADD_FAILURE() << "a picture without the decoder's echo";
    return frame;
  }
  uint32_t length = 0;
  std::memcpy(&frame.fourcc, buffer, 4);
  std::memcpy(&length, buffer + 4, 4);
  // The length counts only what follows the 8-byte echo: a 16-byte compressed frame arrives as a
  // buffer of 24.
  EXPECT_EQ(length + 8u, static_cast<uint32_t>(size));
  frame.bytes.assign(buffer + 8, buffer + size);
  return frame;
}

Sound SoundOf(IUnknown* delivered) {
  Sound sound;
  if (!delivered) return sound;
  ComPtr<IAudioData> audio;
  EXPECT_EQ(delivered->QueryInterface(IID_IAudioData, audio.put_void()), S_OK);
  if (!audio) return sound;
  sound.present = true;
  EXPECT_EQ(audio->get_TimeStamp(&sound.time), S_OK);
  EXPECT_EQ(audio->get_Duration(&sound.duration), S_OK);
  EXPECT_EQ(audio->get_Discontinuity(&sound.discontinuity), S_OK);
  BYTE* buffer = nullptr;
  LONG size = 0;
  EXPECT_EQ(audio->get_Buffer(&buffer), S_OK);
  EXPECT_EQ(audio->get_DataSize(&size), S_OK);
  if (!buffer || size < 18) {
    ADD_FAILURE() << "sound without its wave format header";
    return sound;
  }
  // Bytes 16 and 17 give, low byte first, how much header follows the basic 18 bytes: 0 makes a
  // header of 18, and 22 makes the extensible one of 40.
  const size_t headerLength = 18 + (buffer[16] | buffer[17] << 8);
  sound.header.assign(buffer, buffer + headerLength);
  sound.pcm.assign(buffer + headerLength, buffer + size);
  return sound;
}

Frame ReaderFixture::ReadFrame() {
  ComPtr<IUnknown> delivered;
  EXPECT_EQ(file->ReadVideo(delivered.put()), S_OK);
  return FrameOf(delivered.get());
}

Sound ReaderFixture::ReadSamples(LONG samples) {
  ComPtr<IUnknown> delivered;
  EXPECT_EQ(file->ReadAudioSamples(samples, delivered.put()), S_OK);
  return SoundOf(delivered.get());
}

Sound ReaderFixture::ReadDuration(double ms) {
  ComPtr<IUnknown> delivered;
  EXPECT_EQ(file->ReadAudio(ms, delivered.put()), S_OK);
  return SoundOf(delivered.get());
}

double ReaderFixture::VideoTime() {
  // Starts at -1 so that a getter which succeeds without writing isn't taken for a time of 0.
  double value = -1;
  EXPECT_EQ(file->get_videoCurrentTime(&value), S_OK);
  return value;
}

double ReaderFixture::AudioTime() {
  double value = -1;
  EXPECT_EQ(file->get_audioCurrentTime(&value), S_OK);
  return value;
}

double ReaderFixture::VideoDuration() {
  double value = -1;
  EXPECT_EQ(file->get_videoDuration(&value), S_OK);
  return value;
}

double ReaderFixture::AudioDuration() {
  double value = -1;
  EXPECT_EQ(file->get_audioDuration(&value), S_OK);
  return value;
}

// The rate is the code stored in an FLV audio tag, not hertz: 3 stands for 44.1 kHz. Size and type
// are single flags there, 1 for 16 bits and 1 for stereo.
AudioHeader PcmAudio(uint8_t rate, bool stereo, bool sixteenBits) {
  AudioHeader header;
  header.soundFormat = 0;
  header.soundRate = rate;
  header.soundSize = sixteenBits ? 1 : 0;
  header.soundType = stereo ? 1 : 0;
  return header;
}

}  // namespace telo::test

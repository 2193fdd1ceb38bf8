// One object called from two threads at once: the component's mutex keeps every call whole.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ReaderFixture.h"

namespace telo::test {
namespace {

constexpr int kFrames = 50;

FlvBuilder ThreadFile() {
  FlvBuilder flv;
  for (int i = 0; i < kFrames; ++i)
    flv.Video(40 * static_cast<uint32_t>(i), Pattern(16, static_cast<uint8_t>(i)), i % 10 == 0 ? 1 : 2);
  for (int i = 0; i < 80; ++i)
    flv.Audio(26 * static_cast<uint32_t>(i), std::vector<uint8_t>(1152, static_cast<uint8_t>(i)), PcmAudio());
  return flv;
}

// A frame from this file is whole when its bytes and its time name the same entry.
bool WholeFrame(const Frame& frame) {
  if (!frame.present) return true;
  if (frame.bytes.size() != 16) return false;
  const uint8_t entry = frame.bytes[0];
  return frame.bytes == Pattern(16, entry) && frame.time == 40.0 * entry;
}

// Sound is whole when every sample frame holds one source byte four times.
bool WholeSound(const Sound& sound) {
  if (!sound.present) return true;
  if (sound.pcm.size() % 4 != 0) return false;
  for (size_t i = 0; i < sound.pcm.size(); i += 4) {
    if (sound.pcm[i + 1] != sound.pcm[i] || sound.pcm[i + 2] != sound.pcm[i] || sound.pcm[i + 3] != sound.pcm[i])
      return false;
  }
  return true;
}

using ThreadingTest = ReaderFixture;

TEST_F(ThreadingTest, ReadsSeeksAndClosesFromTwoThreadsStayWhole) {
  const std::string path = Write(ThreadFile().Bytes());
  ASSERT_EQ(OpenPath(path), S_OK);
  std::atomic<int> brokenFrames{0}, brokenSounds{0}, failedOpens{0};
  IFLVFile3* shared = file.get();

  std::thread reader([&] {
    CoInitialize(nullptr);
    for (int i = 0; i < 400; ++i) {
      ComPtr<IUnknown> delivered;
      shared->ReadVideo(delivered.put());
      if (!WholeFrame(FrameOf(delivered.get()))) ++brokenFrames;
      shared->ReadAudio(20.0, delivered.put());
      if (!WholeSound(SoundOf(delivered.get()))) ++brokenSounds;
      if (i % 7 == 0) shared->Seek(40.0 * (i % kFrames));
    }
    CoUninitialize();
  });
  const UniqueBstr name = UniqueBstr::Copy(Wide(path).c_str());
  for (int i = 0; i < 60; ++i) {
    shared->CloseFile();
    if (shared->OpenFile(name.get()) != S_OK) ++failedOpens;
    shared->Seek(13.0 * i);
    ComPtr<IUnknown> delivered;
    shared->ReadVideo(delivered.put());
    if (!WholeFrame(FrameOf(delivered.get()))) ++brokenFrames;
  }
  reader.join();

  EXPECT_EQ(brokenFrames.load(), 0);
  EXPECT_EQ(brokenSounds.load(), 0);
  EXPECT_EQ(failedOpens.load(), 0);
  // Afterwards the object reads the file from the start as if nothing had happened.
  ASSERT_EQ(file->Seek(0), S_OK);
  for (int i = 0; i < kFrames; ++i) {
    const Frame frame = ReadFrame();
    ASSERT_TRUE(frame.present);
    ASSERT_EQ(frame.bytes, Pattern(16, static_cast<uint8_t>(i)));
  }
}

}  // namespace
}  // namespace telo::test

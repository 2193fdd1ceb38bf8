// Several threads on one CFLVFile3: reads, seeks, skips, locked properties, closes and
// reopens, all at once. The object's lock is all that orders them, so this runs clean
// under ThreadSanitizer only if every path behind the locked methods stays behind it.
// The plain properties (track counts, offered counts) take no lock: they run on one
// thread afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ReaderFixture.h"
#include "reliability/ReadEverything.h"
#include "support/ComponentHost.h"
#include "support/TempFile.h"

namespace telo::test {
namespace {

constexpr int kThreads = 4;
constexpr int kCallsPerThread = 150;

// One call of the locked interface; answers its HRESULT.
using Call = std::function<HRESULT(IFLVFile3&, BSTR path)>;

HRESULT Discard(HRESULT hr, ComPtr<IUnknown>&) { return hr; }

const std::vector<std::pair<const char*, Call>>& LockedCalls() {
  static const std::vector<std::pair<const char*, Call>> calls = {
      {"ReadVideo", [](IFLVFile3& f, BSTR) { ComPtr<IUnknown> o; return Discard(f.ReadVideo(o.put()), o); }},
      {"ReadAudio", [](IFLVFile3& f, BSTR) { ComPtr<IUnknown> o; return Discard(f.ReadAudio(60, o.put()), o); }},
      {"Seek", [](IFLVFile3& f, BSTR) { return f.Seek(1700); }},
      {"SkipVideo", [](IFLVFile3& f, BSTR) { return f.SkipVideo(200); }},
      {"SkipAudio", [](IFLVFile3& f, BSTR) { return f.SkipAudio(200); }},
      {"Status", [](IFLVFile3& f, BSTR) { LONG s = 0; return f.get_Status(&s); }},
      {"videoFormat", [](IFLVFile3& f, BSTR) { ComPtr<IUnknown> o; return Discard(f.get_videoFormat(o.put()), o); }},
      {"audioFormat", [](IFLVFile3& f, BSTR) { ComPtr<IUnknown> o; return Discard(f.get_audioFormat(o.put()), o); }},
      {"ReadVideo", [](IFLVFile3& f, BSTR) { ComPtr<IUnknown> o; return Discard(f.ReadVideo(o.put()), o); }},
      {"Seek", [](IFLVFile3& f, BSTR) { return f.Seek(0); }},
      {"CloseFile", [](IFLVFile3& f, BSTR) { return f.CloseFile(); }},
      {"OpenFile", [](IFLVFile3& f, BSTR path) { return f.OpenFile(path); }},
      {"ReadAudioSamples",
       [](IFLVFile3& f, BSTR) { ComPtr<IUnknown> o; return Discard(f.ReadAudioSamples(1000, o.put()), o); }},
      {"videoCurrentTime", [](IFLVFile3& f, BSTR) { double t = 0; return f.get_videoCurrentTime(&t); }},
      {"audioDuration", [](IFLVFile3& f, BSTR) { double t = 0; return f.get_audioDuration(&t); }},
  };
  return calls;
}

class ThreadStress : public ComponentHost {
 protected:
  // Each thread walks the calls from its own starting point, so that every pair of calls
  // meets; a failed call is recorded with its name.
  void RunThreads(BSTR path) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([this, t, path] {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        const auto& calls = LockedCalls();
        for (int i = 0; i < kCallsPerThread; ++i) {
          const auto& [name, call] = calls[static_cast<size_t>(t * 5 + i) % calls.size()];
          const HRESULT hr = call(*file.get(), path);
          if (hr != S_OK) Record(std::string(name) + " failed");
        }
        CoUninitialize();
      });
    }
    for (std::thread& thread : threads) thread.join();
  }

  void Record(const std::string& failure) {
    if (m_failures++ == 0) m_first = failure;
  }

  std::atomic<int> m_failures{0};
  std::string m_first;  // written by the first failing thread only
};

TEST_F(ThreadStress, LockedCallsFromFourThreadsLeaveTheObjectWhole) {
  const std::string path = FixturePath("av_mp3.flv");
  const UniqueBstr name = UniqueBstr::Copy(Wide(path).c_str());
  ASSERT_EQ(file->OpenFile(name.get()), S_OK);

  RunThreads(name.get());
  EXPECT_EQ(m_failures.load(), 0) << m_first;

  // Afterwards, on this thread alone: the unlocked calls, then the whole file once more,
  // which must read as it does on an object no thread has touched.
  ASSERT_EQ(file->OpenFile(name.get()), S_OK);
  for (LONG samples : {0, 1152, 1}) {
    ComPtr<IUnknown> sound;
    EXPECT_EQ(file->ReadAudioSamples(samples, sound.put()), S_OK);
  }
  const uint64_t size = ReadWholeFile(path).size();
  const auto again = reliability::ReadEverything(*file.get(), path, size);
  const auto fresh = reliability::ReadEverything(*CreateFile3().get(), path, size);
  EXPECT_EQ(again.open, S_OK);
  EXPECT_EQ(again.unexpected, S_OK) << again.unexpectedIn;
  EXPECT_EQ(again.frames, fresh.frames);
  EXPECT_EQ(again.sounds, fresh.sounds);
}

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

constexpr int kReferenceThreads = 8;
constexpr int kRounds = 2000;
constexpr int kHeldAtOnce = 4;  // references each thread holds before it lets them go

// Each thread takes references by AddRef and by QueryInterface and lets them go again.
void HoldAndRelease(IUnknown* object, const std::atomic<bool>& go) {
  while (!go.load()) std::this_thread::yield();
  for (int round = 0; round < kRounds; ++round) {
    IDispatch* held[kHeldAtOnce] = {};
    for (IDispatch*& d : held) {
      object->AddRef();
      object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
      object->Release();
    }
    for (IDispatch* d : held) {
      if (d) d->Release();
    }
  }
}

// One object of each class held and released by several threads at once, as hosts that
// share a CFLVFile3 between threads do. A count that is not interlocked loses updates: the
// object then goes while still held, or never; under ThreadSanitizer the race itself fails.
TEST_F(ThreadStress, ReferencesToOneObjectComeAndGoFromManyThreads) {
  for (const CLSID* clsid : {&CLSID_CFLVFile3, &CLSID_CTeloExternalCodec}) {
    SCOPED_TRACE(clsid == &CLSID_CFLVFile3 ? "CFLVFile3" : "CTeloExternalCodec");
    ComPtr<IUnknown> object;
    ASSERT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()), S_OK);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kReferenceThreads; ++t) threads.emplace_back(HoldAndRelease, object.get(), std::cref(go));
    go = true;
    for (std::thread& t : threads) t.join();
    // Exactly the test's own reference is left: one more and one less come back as 2 and 1.
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(object->Release(), 1u);
  }
}

// Frames and sound delivered while another thread closes and reopens are whole.
using ThreadedReading = ReaderFixture;

TEST_F(ThreadedReading, ReadsSeeksAndClosesFromTwoThreadsStayWhole) {
  // Whole frames are told apart by the reference library's echo of the compressed bytes.
  if (std::string(TELO_HOST_MEDIALIB_MODULE) != TELO_MEDIALIB_REFERENCE_MODULE) GTEST_SKIP();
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

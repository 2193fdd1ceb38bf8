// Several threads on one CFLVFile3: reads, seeks, skips, locked properties, closes and
// reopens, all at once. The object's mutex is all that orders them, so this runs clean
// under ThreadSanitizer only if every path behind the locked methods stays behind it.
// ReadAudioSamples and the plain properties take no lock by design: they run on one thread
// afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

}  // namespace
}  // namespace telo::test

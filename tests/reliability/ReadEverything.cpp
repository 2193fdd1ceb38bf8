/*
 * Runs one IFLVFile3 through a whole file and gathers the findings in a ReadOutcome instead of
 * asserting, so that different tests can judge them. ReadEverything sets the order: open, damaged
 * stretches, frames, sound, seeks, a second pass from the start, the unlocked calls, then close.
 * Reader carries the outcome and the loop cap through these steps. Results pass through Check,
 * apart from the open's, which is stored on its own because a failed open may be expected.
 */
#include "reliability/ReadEverything.h"

#include <algorithm>

#include "platform/Resources.h"
#include "platform/Text.h"
#include "support/Expected.h"

namespace telo::reliability {

namespace {

class Reader {
 public:
  // One call per possible tag plus 16 spare, at most 2,000,000: a file of 1500 bytes gives 100 +
  // 16 = 116. The upper limit also keeps the cast to int in range and the run short for huge
  // sparse files.
  Reader(IFLVFile3& file, uint64_t fileBytes)
      : m_file(file), m_cap(static_cast<int>(std::min<uint64_t>(fileBytes / 15 + 16, 2000000))) {}

  // Keeps the first unexpected result only, as later ones may just follow from it. Reading goes on
  // either way.
  void Check(HRESULT hr, const char* call) {
    if (hr != S_OK && m_outcome.unexpected == S_OK) {
      m_outcome.unexpected = hr;
      m_outcome.unexpectedIn = call;
    }
  }

  double Get(HRESULT (STDMETHODCALLTYPE IFLVFile3::*property)(double*), const char* name) {
    double value = 0.0;
    Check((m_file.*property)(&value), name);
    return value;
  }

  // A null frame is the end only when the video time stood still: a frame that fails to
  // decode is null too, and still moves the time on.
  void AllFrames() {
    for (int i = 0;; ++i) {
      // Tested before the read, so exactly m_cap reads are made before the loop is called capped.
      // Frames that fail to decode use up the cap too, though they are not counted as frames.
      if (i == m_cap) {
        m_outcome.capped = true;
        return;
      }
      const double before = Get(&IFLVFile3::get_videoCurrentTime, "get_videoCurrentTime");
      ComPtr<IUnknown> frame;
      Check(m_file.ReadVideo(frame.put()), "ReadVideo");
      if (frame) {
        ++m_outcome.frames;
      } else if (Get(&IFLVFile3::get_videoCurrentTime, "get_videoCurrentTime") == before) {
        return;
      }
    }
  }

  void AllSound(double ms) {
    for (int i = 0;; ++i) {
      if (i == m_cap) {
        m_outcome.capped = true;
        return;
      }
      ComPtr<IUnknown> sound;
      Check(m_file.ReadAudio(ms, sound.put()), "ReadAudio");
      if (!sound) return;
      ++m_outcome.sounds;
    }
  }

  // Only the results are checked, not the objects: a null frame or sound is a fair answer after a
  // seek past the end.
  void SeekAndRead(double time) {
    Check(m_file.Seek(time), "Seek");
    ComPtr<IUnknown> frame;
    Check(m_file.ReadVideo(frame.put()), "ReadVideo after Seek");
    ComPtr<IUnknown> sound;
    Check(m_file.ReadAudio(40, sound.put()), "ReadAudio after Seek");
    Check(m_file.SkipVideo(120), "SkipVideo");
    Check(m_file.SkipAudio(120), "SkipAudio");
  }

  // Again from the start, in steps of another length.
  void FromTheStart() {
    Check(m_file.Seek(0), "Seek");
    AllFrames();
    // The first pass asks for 100 ms at a time, so this one cuts the sound at other places.
    AllSound(33.3);
  }

  // The calls that take no lock; a host makes them from the thread that reads.
  void Unlocked() {
    for (LONG samples : {0, 1, -1, 4096}) {
      ComPtr<IUnknown> sound;
      Check(m_file.ReadAudioSamples(samples, sound.put()), "ReadAudioSamples");
    }
    for (auto property : {&IFLVFile3::get_videoDuration, &IFLVFile3::get_audioDuration,
                          &IFLVFile3::get_videoCurrentTime, &IFLVFile3::get_audioCurrentTime})
      Get(property, "a time property");
    LONG count = 0;
    Check(m_file.get_videoTracksCount(&count), "get_videoTracksCount");
    Check(m_file.get_audioTracksCount(&count), "get_audioTracksCount");
  }

  // Each stretch within the file and after the one before it; stretches that touch would
  // have been told as one.
  void Damage(uint64_t fileBytes) {
    ComPtr<ITeloFLVFileEx> extension;
    Check(m_file.QueryInterface(IID_ITeloFLVFileEx, extension.put_void()), "QueryInterface(ITeloFLVFileEx)");
    if (!extension) return;
    LONG count = 0;
    Check(extension->get_DamagedCount(&count), "get_DamagedCount");
    // Starting below zero lets the first stretch begin at offset 0.
    double end = -1.0;
    for (LONG i = 0; i < count; ++i) {
      double offset = 0.0, bytes = 0.0;
      Check(extension->GetDamaged(i, &offset, &bytes), "GetDamaged");
      // Written as a negated condition so that a NaN fails it as well. After a stretch of 10 bytes
      // at 0, one at offset 10 touches it and is misplaced, while one at 11 passes.
      if (!(bytes > 0.0 && offset > end && offset + bytes <= static_cast<double>(fileBytes)))
        m_outcome.damageMisplaced = true;
      end = offset + bytes;
    }
    m_outcome.damaged = count;
  }

  ReadOutcome& Outcome() { return m_outcome; }

 private:
  IFLVFile3& m_file;
  const int m_cap;
  ReadOutcome m_outcome;
};

}  // namespace

bool IsTableError(HRESULT hr) { return test::IsTableHResult(hr); }

ReadOutcome ReadEverything(IFLVFile3& file, const std::string& path, uint64_t fileBytes) {
  Reader reader(file, fileBytes);
  // Each byte becomes one wide character, so the path has to be plain ASCII.
  const OleString widePath(path.begin(), path.end());
  const UniqueBstr name = UniqueBstr::Copy(widePath.c_str());
  reader.Outcome().open = file.OpenFile(name.get());
  if (reader.Outcome().open == S_OK) {
    reader.Damage(fileBytes);
    reader.AllFrames();
    reader.AllSound(100);
    const double video = reader.Get(&IFLVFile3::get_videoDuration, "get_videoDuration");
    const double audio = reader.Get(&IFLVFile3::get_audioDuration, "get_audioDuration");
    // With 2000 ms of video and 1800 ms of audio the seeks go to 0, 1000, 600, 3000 and -5; the
    // last two lie outside the streams and must still answer S_OK.
    for (double time : {0.0, video / 2, audio / 3, std::max(video, audio) + 1000, -5.0}) reader.SeekAndRead(time);
    reader.FromTheStart();
    reader.Unlocked();
  }
  // Runs after a failed open too: closing must then succeed all the same.
  reader.Check(file.CloseFile(), "CloseFile");
  reader.Check(file.get_Status(&reader.Outcome().statusAfterClose), "get_Status");
  return reader.Outcome();
}

}  // namespace telo::reliability

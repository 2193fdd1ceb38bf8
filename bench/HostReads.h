// What a host does with an open file in the read benchmarks: open it, then read a stream
// to its end one call at a time, counting what came. Shared by the probes.
#pragma once

#include <cstdint>
#include <string>

#include "Stopwatch.h"
#include "TeloFLVFile3.h"

namespace telo::bench {

// key=value lines, as bench_read_path reads them (ProbeReport).
void Print(const char* key, double value);
void Print(const char* key, int64_t value);
// NAME_s (wall) and NAME_cpu_s (processor time) of what the watch timed.
void PrintTimes(const std::string& name, const Stopwatch& watch);

// Opens the file; prints open_s and open_cpu_s.
void OpenTimed(ITeloVideoFileTemplate& file, const std::string& path);

// The length of a host's read of sound: one video frame at 25 fps.
inline constexpr double kAudioReadMs = 40.0;

// ReadVideo, one call per Next. A null frame that moved the video time is one that failed
// to decode, a null that did not is the end.
class VideoReads {
 public:
  explicit VideoReads(ITeloVideoFileTemplate& file) noexcept : m_file(file) {}
  // False at the end.
  bool Next();
  int64_t frames = 0;
  int64_t failed = 0;

 private:
  ITeloVideoFileTemplate& m_file;
};

// ReadAudio of kAudioReadMs, one call per Next, counting the PCM bytes behind each header.
class SoundReads {
 public:
  explicit SoundReads(ITeloVideoFileTemplate& file) noexcept : m_file(file) {}
  bool Next();
  int64_t reads = 0;
  int64_t pcmBytes = 0;

 private:
  ITeloVideoFileTemplate& m_file;
};

}  // namespace telo::bench

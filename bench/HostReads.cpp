/*
 * Drives an open file the way a host would and prints what it measured as key=value lines. Each
 * Next makes one read call, adds to the public counters and tells the caller whether to go on; a
 * failed HRESULT leaves as an exception.
 */
#include "HostReads.h"

#include <cstdio>

#include "TeloMedia.h"
#include "platform/HResult.h"
#include "platform/Resources.h"
#include "platform/Text.h"

namespace telo::bench {
namespace {

int64_t PcmBytes(IUnknown& delivered) {
  ComPtr<IAudioData> audio;
  ThrowIfFailed(delivered.QueryInterface(IID_IAudioData, audio.put_void()));
  LONG size = 0;
  BYTE* buffer = nullptr;
  ThrowIfFailed(audio->get_DataSize(&size));
  ThrowIfFailed(audio->get_Buffer(&buffer));
  // Bytes 16 and 17 are read below, so the block must hold at least the 18 bytes of a bare header.
  if (!buffer || size < 18) ThrowHResult(E_UNEXPECTED);
  // cbSize is little-endian. With cbSize 0, a block of 7074 bytes holds 7056 bytes of PCM.
  const int64_t header = 18 + (buffer[16] | (buffer[17] << 8));  // WAVEFORMATEX and its cbSize
  return size - header;
}

}  // namespace

void Print(const char* key, double value) { std::printf("%s=%.6f\n", key, value); }
void Print(const char* key, int64_t value) { std::printf("%s=%lld\n", key, static_cast<long long>(value)); }

void PrintTimes(const std::string& name, const Stopwatch& watch) {
  // Both clocks are read before anything is printed, so the output is not timed.
  const double wall = watch.Wall(), cpu = watch.Cpu();
  Print((name + "_s").c_str(), wall);
  Print((name + "_cpu_s").c_str(), cpu);
}

void OpenTimed(ITeloVideoFileTemplate& file, const std::string& path) {
  const OleString wide = AnsiToWide(path.data(), path.size());
  const UniqueBstr name = UniqueBstr::Copy(wide.c_str());
  const Stopwatch watch;
  ThrowIfFailed(file.OpenFile(name.get()));
  PrintTimes("open", watch);
}

bool VideoReads::Next() {
  double before = 0.0, after = 0.0;
  ThrowIfFailed(m_file.get_videoCurrentTime(&before));
  ComPtr<IUnknown> frame;
  ThrowIfFailed(m_file.ReadVideo(frame.put()));
  if (frame) {
    ++frames;
    return true;
  }
  ThrowIfFailed(m_file.get_videoCurrentTime(&after));
  // Exact comparison is enough here: a position that did not move reads back as the same value.
  if (after == before) return false;
  ++failed;
  return true;
}

bool SoundReads::Next() {
  ComPtr<IUnknown> audio;
  ThrowIfFailed(m_file.ReadAudio(kAudioReadMs, audio.put()));
  if (!audio) return false;
  ++reads;
  pcmBytes += PcmBytes(*audio.get());
  return true;
}

}  // namespace telo::bench

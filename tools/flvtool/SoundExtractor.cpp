/*
 * Pulls sound from the component in pieces of at most 100 ms, hands each to the WAV writer if
 * there is one, and tallies deliveries, bytes and end time.
 */
#include "tools/flvtool/SoundExtractor.h"

#include <algorithm>

#include "tools/flvtool/DeliveredSound.h"

namespace telo::flvtool {

SoundReport SoundExtractor::Run(FlvComponent& component, WavWriter* wav, double toMs) {
  SoundReport report;
  // If nothing is delivered, the reported end is the position where reading began.
  report.endMs = component.AudioTime();
  for (;;) {
    // Requests shorter than a millisecond would ask for a whole tag instead.
    const double want = std::min(kChunkMs, toMs - component.AudioTime());
    if (want < 1.0) break;
    ComPtr<IMediaData> sound = component.ReadAudio(want);
    if (!sound) break;
    const DeliveredSound delivered = DeliveredSound::Of(sound.get());
    if (wav) wav->Append(delivered.format, delivered.pcm, delivered.pcmBytes);
    ++report.deliveries;
    report.pcmBytes += delivered.pcmBytes;
    report.endMs = delivered.timeMs + delivered.durationMs;
  }
  return report;
}

}  // namespace telo::flvtool

#include "component/StreamTiming.h"

#include <algorithm>
#include <cmath>

#include "component/ComponentFailure.h"
#include "component/SafeMath.h"
#include "format/FlvConstants.h"

namespace telo::component::timing {

namespace {

constexpr double kMp3Slack = 80.0;    // audio: gaps the timestamps may fall short by
constexpr double kVideoSlack = 10.0;  // video: frames the stream may fall short by

}  // namespace

double FrameRateOrDefault(double frameRate) noexcept {
  return frameRate > 0.0 && std::isfinite(frameRate) ? frameRate : kDefaultFrameRate;
}

void CompleteGaps(TagIndex& index) { index.At(0).Gap = index.At(1).Timestamp - index.At(0).Timestamp; }

bool ShortOfMp3Timing(const TagIndex& audio) {
  const TagIndexEntry& last = audio.Last();
  return last.Timestamp + kMp3Slack * last.Gap < last.Mp3Time;
}

void CorrectByMp3Timing(TagIndex& audio) {
  for (size_t i = 0; i < audio.Count(); ++i) {
    TagIndexEntry& entry = audio.At(static_cast<int64_t>(i));
    entry.Timestamp = entry.Mp3Time - entry.Mp3Gap;
    entry.Gap = i == 0 ? entry.Mp3Gap : entry.Timestamp - audio.At(static_cast<int64_t>(i) - 1).Timestamp;
  }
}

void SpreadEvenly(TagIndex& video, double duration) {
  const size_t n = video.Count();
  for (size_t i = 0; i < n; ++i)
    video.At(static_cast<int64_t>(i)).Timestamp = duration / static_cast<double>(n) * static_cast<double>(i);
  for (size_t i = 1; i < n; ++i) {
    TagIndexEntry& entry = video.At(static_cast<int64_t>(i));
    entry.Gap = entry.Timestamp - video.At(static_cast<int64_t>(i) - 1).Timestamp;
  }
  CompleteGaps(video);
}

AudioTiming TimeAudio(TagIndex& audio, int64_t payloadBytes) {
  AudioTiming timing;
  const bool mp3Timing = ShortOfMp3Timing(audio);
  if (mp3Timing) {
    timing.mp3Duration = timing.duration = audio.Last().Mp3Time;
    CorrectByMp3Timing(audio);
  }
  if (audio.Count() < 2) ThrowError(ComponentError::FileFormat);
  CompleteGaps(audio);
  // A stream lasts to the end of its last tag; the MP3 time line ends there already.
  if (!mp3Timing) timing.duration = audio.Last().Timestamp + audio.Last().Gap;
  timing.bitRate = IntegerPart(Quotient(static_cast<double>(payloadBytes) * 1000.0 * 8.0, timing.duration));
  return timing;
}

VideoTiming TimeVideo(TagIndex& video, int64_t payloadBytes, double mp3AudioDuration, double statedFrameRate) {
  VideoTiming timing;
  const int64_t n = static_cast<int64_t>(video.Count());
  timing.frameCount = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
  const TagIndexEntry& last = video.Last();
  const double imposed = last.Timestamp + kVideoSlack * last.Gap < mp3AudioDuration ? mp3AudioDuration : 0.0;
  if (n < 2) ThrowError(ComponentError::FileFormat);

  double duration = imposed;
  bool spread = duration != 0.0;
  if (!spread) {
    CompleteGaps(video);
    duration = video.Last().Timestamp + video.Last().Gap;
    // Frames that all carry one timestamp play at the stated rate, else at 25 fps.
    if (!(duration > 0.0)) {
      duration = static_cast<double>(n) * 1000.0 / (statedFrameRate > 0 ? statedFrameRate : kDefaultFrameRate);
      spread = true;
    }
  }
  if (spread) SpreadEvenly(video, duration);
  timing.duration = duration;
  timing.frameRate = static_cast<double>(n) * 1000.0 / duration;
  timing.bitRate = IntegerPart(static_cast<double>(payloadBytes) / duration * 8.0 * 1000.0);
  return timing;
}

double FrameDuration(const TagIndex& video, int64_t index, double frameRate) {
  if (index + 1 < static_cast<int64_t>(video.Count())) {
    const double gap = video.At(index + 1).Gap;
    if (gap != 0.0) return gap;
  }
  return 1000.0 / FrameRateOrDefault(frameRate);
}

IndexPosition EntryAt(const TagIndex& index, double time) {
  IndexPosition at;
  const int64_t count = static_cast<int64_t>(index.Count());
  if (count < 2 || !(index.At(0).Gap > 0.0)) return at;
  while (at.entry < count - 1 && at.start + index.At(at.entry + 1).Gap <= time) {
    at.start += index.At(at.entry + 1).Gap;
    ++at.entry;
  }
  return at;
}

KeyFramePosition KeyFrameBefore(const TagIndex& video, double time, double frameRate) {
  const int64_t count = static_cast<int64_t>(video.Count());
  const double frame = 1000.0 / FrameRateOrDefault(frameRate);
  IndexPosition at = EntryAt(video, time);
  // Gaps that do not move time on: the entry by frame count.
  if (count > 1 && !(video.At(0).Gap > 0.0)) {
    at.entry = std::min<int64_t>(static_cast<int64_t>(time / frame), count - 1);
    at.start = static_cast<double>(at.entry) * frame;
  }
  KeyFramePosition key{at.entry, at.start, 0.0};
  while (key.entry > 0 && video.At(key.entry).FrameType != flv::Code(flv::FrameType::Key)) {
    const double gap = video.At(key.entry).Gap;
    key.back += gap > 0.0 ? gap : frame;
    --key.entry;
  }
  return key;
}

}  // namespace telo::component::timing

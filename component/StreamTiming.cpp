/*
 * Turns the timestamps and gaps of an index into start times, durations and rates, and then finds
 * entries by time. The Time functions change the index in place, and the lookups walk the gaps
 * they leave. An entry's Gap looks backward, to its predecessor, so how long an entry lasts is
 * read from the one after it; entry 0 has no predecessor and borrows the distance to entry 1.
 */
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
  // NaN fails the comparison and infinity the finite test, so both give the default.
  return frameRate > 0.0 && std::isfinite(frameRate) ? frameRate : kDefaultFrameRate;
}

template <typename Index>
void CompleteGaps(Index& index) {
  index.At(0).Gap = index.At(1).Timestamp - index.At(0).Timestamp;
}
// The template bodies are in this source file, so other files can link only to the instantiations
// named here.
template void CompleteGaps(VideoIndex&);
template void CompleteGaps(AudioIndex&);

bool ShortOfMp3Timing(const AudioIndex& audio) {
  const AudioIndexEntry& last = audio.Last();
  // With the last tag at 1000 ms and a gap of 26, the timestamps reach 1000 + 80 * 26 = 3080 ms;
  // only MP3 sound longer than that counts as short.
  return last.Timestamp + kMp3Slack * last.Gap < last.Mp3Time;
}

void CorrectByMp3Timing(AudioIndex& audio) {
  Mp3Gaps gaps;
  for (size_t i = 0; i < audio.Count(); ++i) {
    AudioIndexEntry& entry = audio.At(static_cast<int64_t>(i));
    const double mp3Gap = gaps.Next(entry);
    // Mp3Time is the end of the tag's sound, so taking off its own length gives the start: ends of
    // 26, 52 and 78 ms give starts of 0, 26 and 52.
    entry.Timestamp = entry.Mp3Time - mp3Gap;
    entry.Gap = i == 0 ? mp3Gap : entry.Timestamp - audio.At(static_cast<int64_t>(i) - 1).Timestamp;
  }
}

void SpreadEvenly(VideoIndex& video, double duration) {
  const size_t n = video.Count();
  // Each start is computed from i rather than by adding steps, so rounding does not build up. Four
  // frames over 100 ms start at 0, 25, 50 and 75.
  for (size_t i = 0; i < n; ++i)
    video.At(static_cast<int64_t>(i)).Timestamp = duration / static_cast<double>(n) * static_cast<double>(i);
  for (size_t i = 1; i < n; ++i) {
    VideoIndexEntry& entry = video.At(static_cast<int64_t>(i));
    entry.Gap = entry.Timestamp - video.At(static_cast<int64_t>(i) - 1).Timestamp;
  }
  CompleteGaps(video);
}

AudioTiming TimeAudio(AudioIndex& audio, int64_t payloadBytes) {
  AudioTiming timing;
  const bool mp3Timing = ShortOfMp3Timing(audio);
  if (mp3Timing) {
    timing.mp3Duration = timing.duration = audio.Last().Mp3Time;
    CorrectByMp3Timing(audio);
  }
  // Must precede CompleteGaps, which reads entry 1. The gaps are completed after any MP3
  // correction, so that entry 0's gap comes from the corrected starts.
  if (audio.Count() < 2) ThrowError(ComponentError::FileFormat);
  CompleteGaps(audio);
  // A stream lasts to the end of its last tag; the MP3 time line ends there already.
  if (!mp3Timing) timing.duration = audio.Last().Timestamp + audio.Last().Gap;
  // Bytes over milliseconds, times 8000, is bits per second: 160000 bytes in 10000 ms give 128000.
  // A zero duration gives 0.
  timing.bitRate = IntegerPart(Quotient(static_cast<double>(payloadBytes) * 1000.0 * 8.0, timing.duration));
  return timing;
}

VideoTiming TimeVideo(VideoIndex& video, int64_t payloadBytes, double mp3AudioDuration, double statedFrameRate) {
  VideoTiming timing;
  const int64_t n = static_cast<int64_t>(video.Count());
  timing.frameCount = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
  const VideoIndexEntry& last = video.Last();
  // Zero means nothing is imposed. A last frame at 1000 ms with a gap of 40 reaches 1400 ms, so
  // 5000 ms of MP3 sound would impose 5000.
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

ReorderedTiming TimeReorderedVideo(VideoIndex& video, int64_t payloadBytes, double statedFrameRate) {
  const size_t n = video.Count();
  if (n < 2) ThrowError(ComponentError::FileFormat);
  ReorderedTiming out;
  out.pictures.resize(n);
  for (size_t i = 0; i < n; ++i) {
    VideoIndexEntry& entry = video.At(static_cast<int64_t>(i));
    entry.Timestamp += entry.CompositionOffset;
    // The decode index is stored before sorting, as it is the only link from a picture back to its
    // coded frame.
    out.pictures[i] = {entry.Timestamp, 0.0, static_cast<int64_t>(i)};
  }
  // Stable, so pictures with equal times stay in decode order.
  std::stable_sort(out.pictures.begin(), out.pictures.end(),
                   [](const PresentedPicture& a, const PresentedPicture& b) { return a.time < b.time; });
  double span = out.pictures.back().time - out.pictures.front().time;
  if (!(span > 0.0)) {
    const double step = 1000.0 / (statedFrameRate > 0 ? statedFrameRate : kDefaultFrameRate);
    for (size_t i = 0; i < n; ++i) {
      // The front picture can be read on every pass although the loop rewrites it: at i = 0 it
      // gets its own time back.
      const double time = out.pictures.front().time + step * static_cast<double>(i);
      video.At(static_cast<int64_t>(i)).Timestamp = time;
      out.pictures[i] = {time, 0.0, static_cast<int64_t>(i)};
    }
    span = step * static_cast<double>(n - 1);
  }
  // n pictures have n - 1 distances between them. Pictures at 80, 120 and 160 ms span 80, so the
  // mean is 40 and they show for 120 ms, which is 25 fps, while the stream's duration runs from
  // time 0 to 200.
  const double mean = span / static_cast<double>(n - 1);
  for (size_t i = 0; i + 1 < n; ++i) out.pictures[i].duration = out.pictures[i + 1].time - out.pictures[i].time;
  out.pictures.back().duration = mean;

  const double shown = span + mean;  // from the first picture to the end of the last
  out.timing.duration = out.pictures.back().time + mean;
  out.timing.frameCount = static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
  out.timing.frameRate = static_cast<double>(n) * 1000.0 / shown;
  out.timing.bitRate = IntegerPart(static_cast<double>(payloadBytes) / shown * 8.0 * 1000.0);
  return out;
}

size_t PictureAt(const std::vector<PresentedPicture>& pictures, double time) {
  // Finds the first picture later than `time` and steps back one: with pictures at 0, 40 and 80,
  // time 79 gives index 1. The list must be sorted by time.
  const auto after = std::upper_bound(pictures.begin(), pictures.end(), time,
                                      [](double t, const PresentedPicture& p) { return t < p.time; });
  return after == pictures.begin() ? 0 : static_cast<size_t>(after - pictures.begin()) - 1;
}

template <typename Index>
void Shift(Index& index, double offset) {
  if (offset == 0.0) return;
  // Gaps are differences between entries, so a shift leaves them valid.
  for (size_t i = 0; i < index.Count(); ++i) index.At(static_cast<int64_t>(i)).Timestamp += offset;
}
template void Shift(VideoIndex&, double);
template void Shift(AudioIndex&, double);

double FrameDuration(const VideoIndex& video, int64_t index, double frameRate) {
  if (index + 1 < static_cast<int64_t>(video.Count())) {
    const double gap = video.At(index + 1).Gap;
    if (gap != 0.0) return gap;
  }
  return 1000.0 / FrameRateOrDefault(frameRate);
}

template <typename Index>
IndexPosition EntryAt(const Index& index, double time) {
  IndexPosition at;
  const int64_t count = static_cast<int64_t>(index.Count());
  if (count == 0) return at;
  at.start = index.At(0).Timestamp;  // where the stream starts on the file's time line
  if (count < 2 || !(index.At(0).Gap > 0.0)) return at;
  // From a start of 0 with gaps of 40, time 100 passes 40 and 80 but not 120, giving entry 2 at 80
  // ms. A time before the first entry gives entry 0.
  while (at.entry < count - 1 && at.start + index.At(at.entry + 1).Gap <= time) {
    at.start += index.At(at.entry + 1).Gap;
    ++at.entry;
  }
  return at;
}

template IndexPosition EntryAt(const VideoIndex&, double);
template IndexPosition EntryAt(const AudioIndex&, double);

KeyFramePosition KeyFrameBefore(const VideoIndex& video, double time, double frameRate) {
  const int64_t count = static_cast<int64_t>(video.Count());
  const double frame = 1000.0 / FrameRateOrDefault(frameRate);
  IndexPosition at = EntryAt(video, time);
  // Gaps that do not move time on: the entry by frame count.
  if (count > 1 && !(video.At(0).Gap > 0.0)) {
    const double first = video.At(0).Timestamp;
    // At 25 fps, 100 ms after the first entry is 2.5 frames, cut to entry 2. Earlier times are
    // held to entry 0 and later ones to the last entry.
    at.entry = std::min<int64_t>(static_cast<int64_t>(std::max(time - first, 0.0) / frame), count - 1);
    at.start = first + static_cast<double>(at.entry) * frame;
  }
  KeyFramePosition key{at.entry, at.start, 0.0};
  while (key.entry > 0 && video.At(key.entry).FrameType != flv::Code(flv::FrameType::Key)) {
    // The gap is added before stepping back, because it is the distance to the predecessor: from
    // entry 7 to a key frame at 5, 40 ms apart, back is 80. The walk stops at entry 0 even if that
    // is no key frame.
    const double gap = video.At(key.entry).Gap;
    key.back += gap > 0.0 ? gap : frame;
    --key.entry;
  }
  return key;
}

}  // namespace telo::component::timing

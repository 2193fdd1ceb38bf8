/*
 * Computes pictures and sound from a frame counter and a sample counter alone, so equal settings
 * give equal streams. The constructor fixes both lengths as rounded counts. Each read call makes
 * the next unit, stamps it with a time derived from its counter and then advances that counter.
 * The two counters are independent, so pictures and sound may be read in any interleaving.
 */
#include "tools/flvtool/TestPattern.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace telo::flvtool {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Counted per channel: a full stereo block holds 2304 values.
constexpr int64_t kSamplesPerBlock = 1152;

struct Yuv {
  uint8_t y, u, v;
};

// White, yellow, cyan, green, magenta, red, blue, black at 75 %.
constexpr std::array<Yuv, 8> kBars = {{{180, 128, 128},
                                       {162, 44, 142},
                                       {131, 156, 44},
                                       {112, 72, 58},
                                       {84, 184, 198},
                                       {65, 100, 212},
                                       {35, 212, 114},
                                       {16, 128, 128}}};

// The rectangle excludes x1 and y1 and is clipped to the picture, so callers may pass shapes
// partly or wholly outside it.
void FillRect(I420Picture& p, int x0, int y0, int x1, int y1, Yuv colour) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, p.Width());
  y1 = std::min(y1, p.Height());
  if (x0 >= x1 || y0 >= y1) return;
  for (int y = y0; y < y1; ++y)
    std::fill(p.Plane(0) + y * p.Stride(0) + x0, p.Plane(0) + y * p.Stride(0) + x1, colour.y);
  // Chroma planes have half the size, so the start rounds down and the end rounds up: x from 3 to
  // 6 fills chroma columns 1 and 2.
  for (int y = y0 / 2; y < (y1 + 1) / 2; ++y) {
    std::fill(p.Plane(1) + y * p.Stride(1) + x0 / 2, p.Plane(1) + y * p.Stride(1) + (x1 + 1) / 2, colour.u);
    std::fill(p.Plane(2) + y * p.Stride(2) + x0 / 2, p.Plane(2) + y * p.Stride(2) + (x1 + 1) / 2, colour.v);
  }
}

// Back and forth over [0, span].
int Bounce(int64_t step, int span) {
  // A span of zero or less leaves no room to move and would break the modulo below. With span 10,
  // step 10 gives 10, step 11 gives 9 and step 20 gives 0.
  if (span <= 0) return 0;
  const int64_t phase = step % (2 * span);
  return static_cast<int>(phase <= span ? phase : 2 * span - phase);
}

}  // namespace

TestPattern::TestPattern(int width, int height, double frameRate, int sampleRate, double seconds)
    : m_video(VideoStreamInfo{width, height, frameRate}),
      m_audio(AudioStreamInfo{sampleRate, 2}),
      m_seconds(seconds),
      m_totalFrames(std::llround(seconds * frameRate)),
      m_totalSamples(std::llround(seconds * sampleRate)) {}

void TestPattern::Draw(I420Picture& p, int64_t index) const {
  const int w = p.Width(), h = p.Height();
  const int barWidth = std::max(1, w / 8);
  const int offset = static_cast<int>(index * 2 % (barWidth * 8));
  // Starting eight bars to the left keeps the left edge covered at the largest offset. The ninth
  // visible position covers the columns left over when the width is not a multiple of eight.
  for (int k = -8; k <= 8; ++k) {
    const int x = k * barWidth + offset;
    FillRect(p, x, 0, x + barWidth, h * 2 / 3, kBars[static_cast<size_t>((k + 8) % 8)]);
  }
  FillRect(p, 0, h * 2 / 3, w, h, {40, 128, 128});
  const int side = std::max(4, h / 6);
  const int bx = Bounce(index * 3, w - side);
  const int by = h * 2 / 3 + Bounce(index * 2, h / 3 - side);
  FillRect(p, bx, by, bx + side, by + side, {235, 128, 128});
  // Runs from 0 on the first frame to the full width on the last; the max avoids dividing by zero
  // in a one-frame pattern.
  const int progress = static_cast<int>(int64_t{w} * index / std::max<int64_t>(1, m_totalFrames - 1));
  FillRect(p, 0, h - 4, progress, h, {145, 54, 34});
}

bool TestPattern::ReadPicture(InputPicture& picture) {
  if (!m_video || m_frames >= m_totalFrames) return false;
  picture.picture = I420Picture(m_video->width, m_video->height);
  Draw(picture.picture, m_frames);
  // Derived from the frame count instead of summed durations, so rounding errors do not build up.
  picture.timeMs = static_cast<double>(m_frames) * 1000.0 / m_video->frameRate;
  ++m_frames;
  return true;
}

bool TestPattern::ReadSamples(InputSamples& samples) {
  if (!m_audio || m_samples >= m_totalSamples) return false;
  const int64_t count = std::min(kSamplesPerBlock, m_totalSamples - m_samples);
  samples.samples.resize(static_cast<size_t>(count) * 2);
  const double rate = m_audio->sampleRate;
  for (int64_t i = 0; i < count; ++i) {
    // Uses the index within the whole stream, which keeps the waves continuous across block
    // borders.
    const double t = static_cast<double>(m_samples + i) / rate;
    // 440 Hz left, 660 Hz right, each second's first tenth an octave up as a time mark.
    const double mark = std::fmod(t, 1.0) < 0.1 ? 2.0 : 1.0;
    samples.samples[static_cast<size_t>(2 * i)] = static_cast<int16_t>(8000 * std::sin(2 * kPi * 440 * mark * t));
    samples.samples[static_cast<size_t>(2 * i + 1)] = static_cast<int16_t>(8000 * std::sin(2 * kPi * 660 * mark * t));
  }
  // The stamp belongs to the block's first sample, so it is taken before the counter moves.
  samples.timeMs = static_cast<double>(m_samples) * 1000.0 / rate;
  m_samples += count;
  return true;
}

}  // namespace telo::flvtool

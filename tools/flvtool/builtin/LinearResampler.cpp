/*
 * Counts input and output frames over the whole stream, so block borders do not affect the result.
 * Push makes each output frame whose two input neighbours are known and holds back the last input
 * frame; Finish, called after the last Push, repeats that frame to fill up the length.
 */
#include "tools/flvtool/builtin/LinearResampler.h"

#include <stdexcept>

namespace telo::flvtool {

LinearResampler::LinearResampler(int sourceRate, int targetRate, int channels)
    : m_sourceRate(sourceRate), m_targetRate(targetRate), m_channels(channels) {
  if (sourceRate <= 0 || targetRate <= 0 || channels <= 0) throw std::invalid_argument("bad resampler settings");
}

std::vector<int16_t> LinearResampler::Push(const std::vector<int16_t>& input) {
  const auto channels = static_cast<size_t>(m_channels);
  // Input frames in view: the held one (index 0 when present), then this block's.
  std::vector<int16_t> frames = m_previous;
  frames.insert(frames.end(), input.begin(), input.end());
  const uint64_t count = frames.size() / channels;
  const uint64_t first = m_consumed - m_previous.size() / channels;  // stream index of frames[0]
  std::vector<int16_t> out;
  for (;;) {
    // Output frame n sits at input position n * source / target.
    const uint64_t numerator = m_produced * static_cast<uint64_t>(m_sourceRate);
    // Integer division keeps positions free of drift: from 48000 to 44100 Hz, output frame 3 sits
    // at input frame 3 with fraction 11700/44100, about 0.27.
    const uint64_t at = numerator / static_cast<uint64_t>(m_targetRate);
    // Interpolation also needs frame at + 1. Stopping here guarantees that the next Push finds
    // frame at still held.
    if (at + 1 >= first + count) break;
    const double fraction = static_cast<double>(numerator % static_cast<uint64_t>(m_targetRate)) / m_targetRate;
    const size_t base = static_cast<size_t>(at - first) * channels;
    for (size_t c = 0; c < channels; ++c) {
      const double a = frames[base + c], b = frames[base + channels + c];
      out.push_back(static_cast<int16_t>(a + (b - a) * fraction));
    }
    ++m_produced;
  }
  m_consumed = first + count;
  if (count > 0) m_previous.assign(frames.end() - static_cast<std::ptrdiff_t>(channels), frames.end());
  return out;
}

std::vector<int16_t> LinearResampler::Finish() {
  std::vector<int16_t> out;
  // Doubling the rate of 100 frames owes 200; Push makes 198, so two repeats follow.
  const uint64_t owed = m_consumed * static_cast<uint64_t>(m_targetRate) / static_cast<uint64_t>(m_sourceRate);
  for (; m_produced < owed && !m_previous.empty(); ++m_produced)
    out.insert(out.end(), m_previous.begin(), m_previous.end());
  return out;
}

}  // namespace telo::flvtool

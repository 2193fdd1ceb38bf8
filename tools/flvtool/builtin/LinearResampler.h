// Changes the rate of interleaved 16-bit PCM by linear interpolation, block by block.
// Good enough to bring a WAV file to an FLV rate where libswresample is not at hand.
#pragma once

#include <cstdint>
#include <vector>

namespace telo::flvtool {

class LinearResampler {
 public:
  LinearResampler(int sourceRate, int targetRate, int channels);
  std::vector<int16_t> Push(const std::vector<int16_t>& input);
  // The samples still owed at the end of the stream.
  std::vector<int16_t> Finish();

 private:
  int m_sourceRate;
  int m_targetRate;
  int m_channels;
  std::vector<int16_t> m_previous;  // the last input frame, for interpolating across blocks
  uint64_t m_consumed = 0;          // input frames seen, counting m_previous
  uint64_t m_produced = 0;          // output frames made
};

}  // namespace telo::flvtool

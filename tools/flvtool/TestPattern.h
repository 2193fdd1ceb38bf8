// The demo's source: a moving test pattern (colour bars scrolling sideways, a bouncing
// square, a bar that grows with time) and a stereo tone, for a fixed length.
#pragma once

#include "tools/flvtool/MediaInput.h"

namespace telo::flvtool {

class TestPattern final : public MediaInput {
 public:
  TestPattern(int width, int height, double frameRate, int sampleRate, double seconds);

  std::optional<VideoStreamInfo> Video() const override { return m_video; }
  std::optional<AudioStreamInfo> Audio() const override { return m_audio; }
  double LengthMs() const override { return m_seconds * 1000.0; }
  bool ReadPicture(InputPicture& picture) override;
  bool ReadSamples(InputSamples& samples) override;
  void DropVideo() override { m_video.reset(); }
  void DropAudio() override { m_audio.reset(); }

 private:
  void Draw(I420Picture& picture, int64_t index) const;

  std::optional<VideoStreamInfo> m_video;
  std::optional<AudioStreamInfo> m_audio;
  double m_seconds;
  int64_t m_totalFrames;
  int64_t m_totalSamples;
  int64_t m_frames = 0;
  int64_t m_samples = 0;
};

}  // namespace telo::flvtool

// RIFF WAVE files of 8- or 16-bit PCM, mono or stereo; other rates than FLV's are
// resampled linearly on the way out.
#pragma once

#include <optional>

#include "tools/flvtool/MediaInput.h"
#include "tools/flvtool/builtin/InputFile.h"
#include "tools/flvtool/builtin/LinearResampler.h"

namespace telo::flvtool {

class WavReader final : public MediaInput {
 public:
  WavReader(const std::string& path, SoundCoding coding);  // throws ToolError (file error)

  std::optional<VideoStreamInfo> Video() const override { return std::nullopt; }
  std::optional<AudioStreamInfo> Audio() const override { return m_info; }
  bool ReadPicture(InputPicture&) override { return false; }
  bool ReadSamples(InputSamples& samples) override;
  void DropVideo() override {}
  void DropAudio() override {
    m_dataLeft = 0;
    m_resampler.reset();
  }

 private:
  void ReadChunks();
  void ReadFormat(uint32_t size);
  std::vector<int16_t> ReadBlock();

  InputFile m_file;
  AudioStreamInfo m_info;
  int m_sourceRate = 0;
  int m_bitsPerSample = 0;
  uint64_t m_dataLeft = 0;
  uint64_t m_delivered = 0;  // samples per channel
  std::optional<LinearResampler> m_resampler;
};

}  // namespace telo::flvtool

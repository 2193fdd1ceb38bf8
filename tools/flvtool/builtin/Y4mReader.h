// YUV4MPEG2 (.y4m) video with 4:2:0 pictures, the format ffmpeg writes for raw video.
#pragma once

#include "tools/flvtool/MediaInput.h"
#include "tools/flvtool/builtin/InputFile.h"

namespace telo::flvtool {

class Y4mReader final : public MediaInput {
 public:
  explicit Y4mReader(const std::string& path);  // throws ToolError (file error)

  std::optional<VideoStreamInfo> Video() const override { return m_info; }
  std::optional<AudioStreamInfo> Audio() const override { return std::nullopt; }
  bool ReadPicture(InputPicture& picture) override;
  bool ReadSamples(InputSamples&) override { return false; }
  void DropVideo() override { m_dropped = true; }
  void DropAudio() override {}

 private:
  void ParseHeader(const std::string& line);

  InputFile m_file;
  VideoStreamInfo m_info;
  int64_t m_frames = 0;
  bool m_dropped = false;
};

}  // namespace telo::flvtool

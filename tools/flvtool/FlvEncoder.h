// Writes one FLV file through the component alone: chooses the offered formats, describes
// the streams, starts the file, then hands over pictures and sound as media objects.
#pragma once

#include <optional>
#include <string>

#include "tools/flvtool/EncodeSettings.h"
#include "tools/flvtool/FlvComponent.h"
#include "tools/flvtool/MediaInput.h"

namespace telo::flvtool {

class FlvEncoder {
 public:
  FlvEncoder(FlvComponent& component, const std::string& path, const std::optional<VideoStreamInfo>& video,
             const std::optional<AudioStreamInfo>& audio, const EncodeSettings& settings);

  double FrameRate() const noexcept { return m_frameRate; }
  void WritePicture(const I420Picture& picture, double timeMs);
  void WriteSamples(const std::vector<int16_t>& samples, double timeMs);
  // CloseFile: the component rewrites the metadata with the final values.
  void Close();

 private:
  void ChooseVideoFormat(const VideoStreamInfo& video, const EncodeSettings& settings);
  void ChooseAudioFormat(const AudioStreamInfo& audio, const EncodeSettings& settings);

  FlvComponent& m_component;
  std::optional<AudioStreamInfo> m_audio;
  double m_frameRate = 0.0;
  double m_pictureDuration = 0.0;
};

// The FourCC as the media library stores it: the first character in the low byte.
LONG FourCCCode(const std::string& text);
std::string FourCCText(LONG code);

}  // namespace telo::flvtool

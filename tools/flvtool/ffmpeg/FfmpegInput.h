// Any file libavformat reads: its best video and best audio stream, decoded as packets
// arrive and queued until the encoder asks.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "tools/flvtool/MediaInput.h"
#include "tools/flvtool/ffmpeg/AvOwners.h"
#include "tools/flvtool/ffmpeg/FfmpegPictureDecoder.h"
#include "tools/flvtool/ffmpeg/FfmpegSoundDecoder.h"

namespace telo::flvtool {

class FfmpegInput final : public MediaInput {
 public:
  FfmpegInput(const std::string& path, SoundCoding coding);

  std::optional<VideoStreamInfo> Video() const override;
  std::optional<AudioStreamInfo> Audio() const override;
  double LengthMs() const override;
  bool ReadPicture(InputPicture& picture) override;
  bool ReadSamples(InputSamples& samples) override;
  void DropVideo() override;
  void DropAudio() override;

 private:
  // Reads and decodes one packet; at the end drains the decoders. False once all is out.
  bool Pump();

  std::string m_path;
  av::FormatPtr m_format;
  av::PacketPtr m_packet;
  int m_videoIndex = -1;
  int m_audioIndex = -1;
  std::unique_ptr<FfmpegPictureDecoder> m_video;
  std::unique_ptr<FfmpegSoundDecoder> m_audio;
  std::deque<InputPicture> m_pictures;
  std::deque<InputSamples> m_sound;
  bool m_drained = false;
};

}  // namespace telo::flvtool

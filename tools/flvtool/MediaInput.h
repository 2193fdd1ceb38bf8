// A source of pictures and sound for encode and demo: packed I420 pictures and interleaved
// 16-bit signed PCM at a rate FLV carries for the sound's coding (MP3: 11025, 22050 or 44100
// Hz; AAC: 22050, 44100 or 48000 Hz), mono or stereo.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/flvtool/I420Picture.h"

namespace telo::flvtool {

// What the sound will be written as, which decides the rates it is brought to.
enum class SoundCoding { Mp3, Aac };

struct VideoStreamInfo {
  int width = 0;
  int height = 0;
  double frameRate = 0.0;
};

struct AudioStreamInfo {
  int sampleRate = 0;
  int channels = 0;
};

struct InputPicture {
  I420Picture picture;
  double timeMs = 0.0;  // from the start of the stream
};

struct InputSamples {
  std::vector<int16_t> samples;  // interleaved
  double timeMs = 0.0;
};

class MediaInput {
 public:
  virtual ~MediaInput() = default;
  virtual std::optional<VideoStreamInfo> Video() const = 0;
  virtual std::optional<AudioStreamInfo> Audio() const = 0;
  // How long the input plays, for the progress bar; 0 when it does not say.
  virtual double LengthMs() const { return 0.0; }
  // False at the end of the stream, and always for a stream the input lacks.
  virtual bool ReadPicture(InputPicture& picture) = 0;
  virtual bool ReadSamples(InputSamples& samples) = 0;
  // The stream is not wanted (another input supplies it); nothing is kept for it.
  virtual void DropVideo() = 0;
  virtual void DropAudio() = 0;
};

// The FLV rate the tool encodes a source rate at.
int FlvSampleRate(int sourceRate, SoundCoding coding) noexcept;

// Opens a file with the inputs this build has; throws ToolError (file error).
std::unique_ptr<MediaInput> OpenMediaInput(const std::string& path, SoundCoding coding);

}  // namespace telo::flvtool

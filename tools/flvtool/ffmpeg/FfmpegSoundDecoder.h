// Decodes one audio stream with libavcodec and resamples it with libswresample to
// interleaved 16-bit PCM at an FLV rate, mono or stereo.
#pragma once

#include <deque>
#include <string>

#include "tools/flvtool/MediaInput.h"
#include "tools/flvtool/ffmpeg/AvOwners.h"

namespace telo::flvtool {

class FfmpegSoundDecoder {
 public:
  FfmpegSoundDecoder(const AVStream& stream, const std::string& path, SoundCoding coding);
  const AudioStreamInfo& Info() const noexcept { return m_info; }
  // A null packet drains the decoder and the resampler at the end of the file.
  void Decode(const AVPacket* packet, std::deque<InputSamples>& out);

 private:
  void Resample(const uint8_t** input, int inputSamples, std::deque<InputSamples>& out);

  std::string m_path;
  av::CodecContextPtr m_codec;
  av::FramePtr m_frame;
  av::SwrPtr m_resampler;
  int64_t m_delivered = 0;  // samples per channel
  AudioStreamInfo m_info;
};

}  // namespace telo::flvtool

// Decoded audio frames as interleaved signed 16-bit samples, through libswresample without
// dithering, so the samples equal what the ffmpeg tool writes for "-f s16le".
#pragma once

#include <cstdint>
#include <vector>

#include "medialib/ffmpeg/AvOwners.h"

namespace telo::medialib {

class SampleConverter {
 public:
  SampleConverter() = default;
  SampleConverter(const SampleConverter&) = delete;
  SampleConverter& operator=(const SampleConverter&) = delete;

  // Appends the frame's samples to out; rebuilds itself when the frame's format changes.
  void AppendS16(const AVFrame& frame, std::vector<uint8_t>& out);

 private:
  bool Matches(const AVFrame& frame) const;
  void Configure(const AVFrame& frame);

  av::SwrPtr m_swr;
  int m_format = AV_SAMPLE_FMT_NONE;
  int m_sampleRate = 0;
  int m_channels = 0;
};

}  // namespace telo::medialib

// Decodes one video stream with libavcodec and converts each picture to packed I420 at the
// stream's size with libswscale.
#pragma once

#include <deque>
#include <string>

#include "tools/flvtool/MediaInput.h"
#include "tools/flvtool/ffmpeg/AvOwners.h"

namespace telo::flvtool {

class FfmpegPictureDecoder {
 public:
  FfmpegPictureDecoder(const AVStream& stream, const std::string& path);
  const VideoStreamInfo& Info() const noexcept { return m_info; }
  // A null packet drains the decoder at the end of the file.
  void Decode(const AVPacket* packet, std::deque<InputPicture>& out);

 private:
  void Convert(const AVFrame& frame, std::deque<InputPicture>& out);
  double TimeOf(const AVFrame& frame) const;

  std::string m_path;
  av::CodecContextPtr m_codec;
  av::FramePtr m_frame;
  av::SwsPtr m_scaler;
  AVRational m_timeBase{};
  int64_t m_start = 0;
  int64_t m_delivered = 0;
  VideoStreamInfo m_info;
};

}  // namespace telo::flvtool

// Owners of the FFmpeg objects the tool's input reader holds: the media library's, and
// one for the demuxer, which only the tool uses.
#pragma once

#include <memory>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "medialib/ffmpeg/AvOwners.h"

namespace telo::flvtool::av {

using medialib::av::CodecContextPtr;
using medialib::av::FramePtr;
using medialib::av::PacketPtr;
using medialib::av::SwrPtr;
using medialib::av::SwsPtr;

struct FormatDeleter {
  void operator()(AVFormatContext* p) const noexcept { avformat_close_input(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatDeleter>;

inline std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof(text));
  return text;
}

// A stream's decoder, opened from the stream's parameters; throws ToolError (file error).
CodecContextPtr OpenDecoder(const AVStream& stream, const std::string& path);

}  // namespace telo::flvtool::av

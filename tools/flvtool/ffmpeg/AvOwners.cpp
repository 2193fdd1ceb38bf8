/*
 * Turns a stream's parameters into an opened decoder: find the codec, copy the parameters into a
 * fresh context, open it. The smart pointer frees the context if a later step throws.
 */
#include "tools/flvtool/ffmpeg/AvOwners.h"

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool::av {

CodecContextPtr OpenDecoder(const AVStream& stream, const std::string& path) {
  const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
  if (!codec) ThrowFileError(path, std::string("no decoder for ") + avcodec_get_name(stream.codecpar->codec_id));
  CodecContextPtr context(avcodec_alloc_context3(codec));
  if (!context) throw std::bad_alloc();
  int error = avcodec_parameters_to_context(context.get(), stream.codecpar);
  if (error >= 0) {
    // Gives the decoder the unit of the packets' timestamps, which the copied parameters do not
    // carry.
    context->pkt_timebase = stream.time_base;
    error = avcodec_open2(context.get(), codec, nullptr);
  }
  if (error < 0) ThrowFileError(path, std::string("cannot open the ") + codec->name + " decoder: " + ErrorText(error));
  return context;
}

}  // namespace telo::flvtool::av

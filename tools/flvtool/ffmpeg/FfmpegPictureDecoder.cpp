/*
 * Feeds packets to one video decoder and appends the converted pictures to the caller's queue. A
 * packet may yield no picture or several, so Decode empties the decoder after a send, which leaves
 * it ready for the next one. Convert scales frames to the size fixed in the constructor, so the
 * output keeps one size even if the stream changes it midway.
 */
#include "tools/flvtool/ffmpeg/FfmpegPictureDecoder.h"

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

constexpr double kDefaultRate = 25.0;

// The average rate is tried first; a rate with a zero part, such as 0/1, is passed over.
double RateOf(const AVStream& stream) {
  for (const AVRational rate : {stream.avg_frame_rate, stream.r_frame_rate}) {
    if (rate.num > 0 && rate.den > 0) return av_q2d(rate);
  }
  return kDefaultRate;
}

}  // namespace

FfmpegPictureDecoder::FfmpegPictureDecoder(const AVStream& stream, const std::string& path)
    : m_path(path), m_codec(av::OpenDecoder(stream, path)), m_frame(av_frame_alloc()), m_timeBase(stream.time_base) {
  if (!m_frame) throw std::bad_alloc();
  // TimeOf subtracts this, so a stream whose first timestamp stands for 1400 ms still begins at 0.
  m_start = stream.start_time == AV_NOPTS_VALUE ? 0 : stream.start_time;
  m_info.width = m_codec->width;
  m_info.height = m_codec->height;
  m_info.frameRate = RateOf(stream);
  if (m_info.width <= 0 || m_info.height <= 0) ThrowFileError(path, "the video stream has no picture size");
}

void FfmpegPictureDecoder::Decode(const AVPacket* packet, std::deque<InputPicture>& out) {
  int error = avcodec_send_packet(m_codec.get(), packet);
  if (error < 0 && error != AVERROR_EOF) ThrowFileError(m_path, "video decoding failed: " + av::ErrorText(error));
  while ((error = avcodec_receive_frame(m_codec.get(), m_frame.get())) >= 0) {
    Convert(*m_frame, out);
    av_frame_unref(m_frame.get());
  }
  if (error != AVERROR(EAGAIN) && error != AVERROR_EOF)
    ThrowFileError(m_path, "video decoding failed: " + av::ErrorText(error));
}

double FfmpegPictureDecoder::TimeOf(const AVFrame& frame) const {
  // Without a timestamp the frame is placed by its number: the fifth at 25 per second gets 4 *
  // 1000 / 25 = 160 ms. Convert must therefore raise m_delivered only after this call.
  if (frame.best_effort_timestamp == AV_NOPTS_VALUE)
    return static_cast<double>(m_delivered) * 1000.0 / m_info.frameRate;
  // Multiplied out before the one division: 1/12800 has no exact double, and times off by
  // its rounding are what a picture's slot is decided on.
  return static_cast<double>(frame.best_effort_timestamp - m_start) * 1000.0 * m_timeBase.num / m_timeBase.den;
}

void FfmpegPictureDecoder::Convert(const AVFrame& frame, std::deque<InputPicture>& out) {
  // The cached context is reused while the frame's size and format stay the same, and otherwise
  // freed and replaced. The call takes over the old pointer, so the owner has to release it first.
  m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame.width, frame.height,
                                      static_cast<AVPixelFormat>(frame.format), m_info.width, m_info.height,
                                      AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!m_scaler) ThrowFileError(m_path, "cannot convert its pictures to YUV 4:2:0");
  InputPicture picture{I420Picture(m_info.width, m_info.height), TimeOf(frame)};
  uint8_t* planes[4] = {picture.picture.Plane(0), picture.picture.Plane(1), picture.picture.Plane(2), nullptr};
  const int strides[4] = {picture.picture.Stride(0), picture.picture.Stride(1), picture.picture.Stride(2), 0};
  sws_scale(m_scaler.get(), frame.data, frame.linesize, 0, frame.height, planes, strides);
  ++m_delivered;
  out.push_back(std::move(picture));
}

}  // namespace telo::flvtool

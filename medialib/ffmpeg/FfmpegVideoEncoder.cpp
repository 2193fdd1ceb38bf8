/*
 * Encodes I420 pictures of one fixed size to FLV1 packets through libavcodec. The constructor
 * configures the codec and allocates a single input frame. For each picture Encode checks the
 * layout, Fill copies the planes into that frame, and EncodeFilled sends it and collects the
 * packet. Failures in the last two travel as exceptions, which Encode turns into an HRESULT.
 */
#include "medialib/ffmpeg/FfmpegVideoEncoder.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

#include "medialib/ffmpeg/AvResult.h"
#include "medialib/ffmpeg/FrameRate.h"
#include "medialib/ffmpeg/PictureLayout.h"

namespace telo::medialib {
namespace {

// The stride may be negative, for rows that run backwards in memory, so only its magnitude has to
// cover the row.
bool PlaneFits(const PictureView& picture, int plane, int width) {
  return picture.planes[plane] && std::abs(picture.strides[plane]) >= width;
}

}  // namespace

FfmpegVideoEncoder::FfmpegVideoEncoder(const VideoEncoderSettings& settings) {
  const AVRational rate = FrameRateAsRational(settings.frameRate);
  // FrameRateAsRational returns 0/1 for a rate it cannot use, so the numerator test catches NaN,
  // zero, negative rates and those above 1000.
  if (!settings.Plausible() || rate.num <= 0) ThrowHResult(E_INVALIDARG);
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FLV1);
  if (!codec) ThrowHResult(E_NOTIMPL);
  m_context.reset(av::Allocated(avcodec_alloc_context3(codec)));
  m_context->width = settings.width;
  m_context->height = settings.height;
  m_context->pix_fmt = AV_PIX_FMT_YUV420P;
  m_context->framerate = rate;
  // One tick lasts one frame: 30000/1001 frames per second gives 1001/30000 of a second, and pts
  // can count up by one.
  m_context->time_base = av_inv_q(rate);
  m_context->bit_rate = settings.bitRate;
  // FFmpeg's default tolerance (4 Mbit) lets low rates run far over; half a second's worth
  // keeps the stream near the asked rate.
  m_context->bit_rate_tolerance = settings.bitRate / 2;
  // At zero or below, the codec keeps its default interval.
  if (settings.keyFrameInterval > 0) m_context->gop_size = settings.keyFrameInterval;
  m_context->max_b_frames = 0;
  m_context->thread_count = 1;
  // Key frames only where the interval or the caller asks, never at a guessed scene change.
  av::Check(av_opt_set_int(m_context.get(), "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN));
  av::Check(avcodec_open2(m_context.get(), codec, nullptr));

  m_frame.reset(av::Allocated(av_frame_alloc()));
  m_frame->format = AV_PIX_FMT_YUV420P;
  m_frame->width = settings.width;
  m_frame->height = settings.height;
  // Format and size must be set by now, as the plane sizes are worked out from them.
  av::Check(av_frame_get_buffer(m_frame.get(), 0));
  m_packet.reset(av::Allocated(av_packet_alloc()));
}

HRESULT FfmpegVideoEncoder::Encode(const PictureView& picture, bool forceKeyFrame, bool* ready, EncodedFrame* frame) {
  if (!ready || !frame) return E_POINTER;
  *ready = false;
  const int width = m_context->width;
  const int height = m_context->height;
  // Fill copies by the picture's size into a frame of the context's size, so a larger picture
  // would write past the planes.
  if (picture.colorSpace != ColorSpace_I420 || picture.width != width || picture.height != height ||
      picture.planeCount < 3 || !PlaneFits(picture, 0, width) || !PlaneFits(picture, 1, ChromaSide(width)) ||
      !PlaneFits(picture, 2, ChromaSide(width)))
    return E_INVALIDARG;
  try {
    Fill(picture);
    *ready = EncodeFilled(forceKeyFrame, frame);
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

void FfmpegVideoEncoder::Fill(const PictureView& picture) {
  // The encoder may still hold the last frame's buffers; this copies them away if so.
  av::Check(av_frame_make_writable(m_frame.get()));
  // Rows are copied singly because the strides of the two sides may differ. A 175x143 picture has
  // chroma planes of 88x72.
  for (int plane = 0; plane < 3; ++plane) {
    const int width = plane == 0 ? picture.width : ChromaSide(picture.width);
    const int height = plane == 0 ? picture.height : ChromaSide(picture.height);
    for (int y = 0; y < height; ++y)
      std::memcpy(m_frame->data[plane] + static_cast<ptrdiff_t>(y) * m_frame->linesize[plane],
                  picture.planes[plane] + static_cast<ptrdiff_t>(y) * picture.strides[plane], width);
  }
}

bool FfmpegVideoEncoder::EncodeFilled(bool forceKeyFrame, EncodedFrame* frame) {
  // The encoder refuses a pts that does not rise, so a number is used up even when the send fails.
  m_frame->pts = m_nextPts++;
  // The frame is reused, so the type must go back to NONE; otherwise one forced key frame would
  // force all that follow.
  m_frame->pict_type = forceKeyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  av::Check(avcodec_send_frame(m_context.get(), m_frame.get()));
  const int received = avcodec_receive_packet(m_context.get(), m_packet.get());
  if (received == AVERROR(EAGAIN)) return false;
  av::Check(received);
  // Copied out, because the unref below may free the packet's buffer.
  frame->bytes.assign(m_packet->data, m_packet->data + m_packet->size);
  frame->keyFrame = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
  av_packet_unref(m_packet.get());
  return true;
}

}  // namespace telo::medialib

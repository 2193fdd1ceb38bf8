/*
 * Turns coded video packets into I420 picture views through libavcodec. The constructor picks and
 * opens the decoder; Decode copies one coded frame into a reused packet and sends it, while Drain
 * signals the end of the stream and then resets the decoder. Both empty the decoder through
 * ReceiveAll after sending, which keeps it ready to accept the next packet. The views handed to
 * the sink point into frames owned here and hold only during the Take call.
 */
#include "medialib/ffmpeg/FfmpegVideoDecoder.h"

#include <climits>
#include <cstring>

#include "medialib/backend/FourCC.h"
#include "medialib/ffmpeg/AvResult.h"
#include "medialib/ffmpeg/Extradata.h"
#include "medialib/ffmpeg/PictureLayout.h"

namespace telo::medialib {
namespace {

AVCodecID CodecFor(VideoCoding coding) {
  switch (coding) {
    case VideoCoding::H263: return AV_CODEC_ID_FLV1;
    case VideoCoding::Vp6: return AV_CODEC_ID_VP6F;
    case VideoCoding::H264: return AV_CODEC_ID_H264;
    case VideoCoding::Hevc: return AV_CODEC_ID_HEVC;
    case VideoCoding::ScreenVideo: return AV_CODEC_ID_FLASHSV;
    case VideoCoding::ScreenVideo2: return AV_CODEC_ID_FLASHSV2;
    // An unrecognised FourCC arrives as VideoCoding::Unknown and ends here too, as E_NOTIMPL.
    default: ThrowHResult(E_NOTIMPL);
  }
}

}  // namespace

FfmpegVideoDecoder::FfmpegVideoDecoder(const VideoDecoderSettings& settings) {
  // Zero passes as a size; Open uses the two values only for VP6.
  if (settings.width < 0 || settings.height < 0 || settings.width > kMaxPictureSide ||
      settings.height > kMaxPictureSide)
    ThrowHResult(E_INVALIDARG);
  const VideoCoding coding = CodingOf(settings.fourCC, settings.codecKind);
  const AVCodec* codec = avcodec_find_decoder(CodecFor(coding));
  if (!codec) ThrowHResult(E_NOTIMPL);
  // The decoder is opened even without its record, but Decode then refuses every frame. Nothing
  // clears the flag later, so a stream whose record turns up afterwards needs a new decoder
  // object.
  m_awaitsConfiguration = NeedsConfiguration(coding) && settings.configuration.empty();
  Open(*codec, settings);
  m_packet.reset(av::Allocated(av_packet_alloc()));
  m_frame.reset(av::Allocated(av_frame_alloc()));
}

void FfmpegVideoDecoder::Open(const AVCodec& codec, const VideoDecoderSettings& settings) {
  m_context.reset(av::Allocated(avcodec_alloc_context3(&codec)));
  m_context->thread_count = 1;
  if (codec.id == AV_CODEC_ID_VP6F) {
    // The size the decoder crops the coded macroblocks to (see the header).
    m_context->width = settings.width;
    m_context->height = settings.height;
  }
  // The record has to be in the context before avcodec_open2, as these decoders read it while
  // opening and learn from it how the packets are framed.
  if ((codec.id == AV_CODEC_ID_H264 || codec.id == AV_CODEC_ID_HEVC) && !settings.configuration.empty())
    av::SetExtradata(*m_context, settings.configuration);
  av::Check(avcodec_open2(m_context.get(), &codec, nullptr));
}

HRESULT FfmpegVideoDecoder::Decode(const CodedFrame& frame, PictureSink& sink) {
  if (m_awaitsConfiguration) return MediaError_NotConfigured;
  // An empty packet would tell the decoder the stream has ended.
  if (frame.size == 0) return S_OK;
  if (!frame.data) return E_POINTER;
  // av_new_packet takes an int and adds the padding to it, so a larger size would overflow.
  if (frame.size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return E_INVALIDARG;
  try {
    // av_new_packet adds the zeroed padding the bit readers may run into.
    av::Check(av_new_packet(m_packet.get(), static_cast<int>(frame.size)));
    std::memcpy(m_packet->data, frame.data, frame.size);
    m_packet->pts = frame.token;
    // Screen Video 2 keeps a key frame's data for the inter frames after it.
    if (frame.keyFrame) m_packet->flags |= AV_PKT_FLAG_KEY;
    const int sent = avcodec_send_packet(m_context.get(), m_packet.get());
    // Released before the result is checked: a refused packet would otherwise keep its buffer, and
    // the next av_new_packet would leak it.
    av_packet_unref(m_packet.get());
    av::Check(sent);
    ReceiveAll(sink);
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

HRESULT FfmpegVideoDecoder::Drain(PictureSink& sink) {
  if (m_awaitsConfiguration) return S_OK;
  try {
    const int sent = avcodec_send_packet(m_context.get(), nullptr);
    // AVERROR_EOF means the decoder is already draining, as after an earlier Drain that the sink
    // cut short before the flush. The pictures still inside can be fetched all the same.
    if (sent != AVERROR_EOF) av::Check(sent);
    ReceiveAll(sink);
    // Out of its drained state, ready for a new stream.
    avcodec_flush_buffers(m_context.get());
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

void FfmpegVideoDecoder::ReceiveAll(PictureSink& sink) {
  for (;;) {
    const int received = avcodec_receive_frame(m_context.get(), m_frame.get());
    // EAGAIN means the decoder wants another packet, AVERROR_EOF that a drain has given out its
    // last picture.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
    av::Check(received);
    // The token is read from m_frame because a converted frame gets no pts.
    const HRESULT taken = sink.Take(View(), m_frame->pts);
    av_frame_unref(m_frame.get());
    ThrowIfFailed(taken);
  }
}

PictureView FfmpegVideoDecoder::View() {
  const AVFrame& frame = AsYuv420p();
  // The size comes from the stream, not from the settings, so the constructor's limit has to be
  // checked again for each picture.
  if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxPictureSide || frame.height > kMaxPictureSide)
    ThrowHResult(E_FAIL);
  PictureView view;
  view.colorSpace = ColorSpace_I420;
  view.width = frame.width;
  view.height = frame.height;
  view.planeCount = 3;
  for (int plane = 0; plane < 3; ++plane) {
    // Negative strides fail here as well. A picture 425 wide needs 425 bytes per luma row and (425
    // + 1) / 2 = 213 per chroma row.
    if (frame.linesize[plane] < (plane == 0 ? frame.width : ChromaSide(frame.width))) ThrowHResult(E_FAIL);
    view.planes[plane] = frame.data[plane];
    view.strides[plane] = frame.linesize[plane];
  }
  return view;
}

const AVFrame& FfmpegVideoDecoder::AsYuv420p() {
  if (m_frame->format == AV_PIX_FMT_YUV420P) return *m_frame;
  const AVFrame& in = *m_frame;
  // release() gives up ownership first, because sws_getCachedContext either returns the old
  // context or frees it; m_sws would otherwise free it a second time.
  m_sws.reset(sws_getCachedContext(m_sws.release(), in.width, in.height, static_cast<AVPixelFormat>(in.format),
                                   in.width, in.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                                   nullptr, nullptr));
  if (!m_sws) ThrowHResult(E_FAIL);
  if (!m_converted) m_converted.reset(av::Allocated(av_frame_alloc()));
  // av_frame_get_buffer expects a frame without buffers and would leak the previous picture's.
  av_frame_unref(m_converted.get());
  m_converted->format = AV_PIX_FMT_YUV420P;
  m_converted->width = in.width;
  m_converted->height = in.height;
  av::Check(av_frame_get_buffer(m_converted.get(), 0));
  av::Check(sws_scale(m_sws.get(), in.data, in.linesize, 0, in.height, m_converted->data, m_converted->linesize));
  return *m_converted;
}

}  // namespace telo::medialib

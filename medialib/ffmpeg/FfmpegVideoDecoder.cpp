#include "medialib/ffmpeg/FfmpegVideoDecoder.h"

#include <climits>
#include <cstring>

#include "medialib/ffmpeg/AvResult.h"
#include "medialib/ffmpeg/FourCC.h"
#include "medialib/ffmpeg/PictureLayout.h"

namespace telo::medialib {
namespace {

AVCodecID CodecFor(const VideoDecoderSettings& settings) {
  switch (settings.fourCC) {
    case MakeFourCC('S', '2', '6', '3'):
    case MakeFourCC('H', '2', '6', '3'):
    case MakeFourCC('F', 'L', 'V', '1'): return AV_CODEC_ID_FLV1;
    case MakeFourCC('V', 'P', '6', 'F'):
    case MakeFourCC('V', 'P', '6', '0'):
    case MakeFourCC('V', 'P', '6', '1'):
    case MakeFourCC('V', 'P', '6', '2'): return AV_CODEC_ID_VP6F;
    case 0: break;
    default: ThrowHResult(E_NOTIMPL);
  }
  // Without a FourCC the codec kind decides.
  if (settings.codecKind == CodecKind_H263) return AV_CODEC_ID_FLV1;
  if (settings.codecKind == CodecKind_Vp6) return AV_CODEC_ID_VP6F;
  ThrowHResult(E_NOTIMPL);
}

void CopyPlane(const uint8_t* from, int fromStride, int width, int height, uint8_t* to) {
  for (int y = 0; y < height; ++y)
    std::memcpy(to + static_cast<size_t>(y) * width, from + static_cast<ptrdiff_t>(y) * fromStride, width);
}

}  // namespace

FfmpegVideoDecoder::FfmpegVideoDecoder(const VideoDecoderSettings& settings) {
  if (settings.width < 0 || settings.height < 0 || settings.width > kMaxPictureSide ||
      settings.height > kMaxPictureSide)
    ThrowHResult(E_INVALIDARG);
  const AVCodec* codec = avcodec_find_decoder(CodecFor(settings));
  if (!codec) ThrowHResult(E_NOTIMPL);
  m_context.reset(av::Allocated(avcodec_alloc_context3(codec)));
  m_context->thread_count = 1;
  if (codec->id == AV_CODEC_ID_VP6F) {
    // The size the decoder crops the coded macroblocks to (see the header).
    m_context->width = settings.width;
    m_context->height = settings.height;
  }
  av::Check(avcodec_open2(m_context.get(), codec, nullptr));
  m_packet.reset(av::Allocated(av_packet_alloc()));
  m_frame.reset(av::Allocated(av_frame_alloc()));
}

HRESULT FfmpegVideoDecoder::Decode(const uint8_t* data, size_t size, bool* ready, Picture* picture) {
  if (!ready || !picture) return E_POINTER;
  *ready = false;
  // An empty packet would tell the decoder the stream has ended.
  if (size == 0) return S_OK;
  if (!data) return E_POINTER;
  if (size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return E_INVALIDARG;
  try {
    if (!DecodePacket(data, size)) return S_OK;
    CopyOut(picture);
    *ready = true;
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

bool FfmpegVideoDecoder::DecodePacket(const uint8_t* data, size_t size) {
  // av_new_packet adds the zeroed padding the bit readers may run into.
  av::Check(av_new_packet(m_packet.get(), static_cast<int>(size)));
  std::memcpy(m_packet->data, data, size);
  const int sent = avcodec_send_packet(m_context.get(), m_packet.get());
  av_packet_unref(m_packet.get());
  av::Check(sent);
  const int received = avcodec_receive_frame(m_context.get(), m_frame.get());
  if (received == AVERROR(EAGAIN)) return false;
  av::Check(received);
  return true;
}

void FfmpegVideoDecoder::CopyOut(Picture* picture) {
  const AVFrame& frame = AsYuv420p();
  if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxPictureSide || frame.height > kMaxPictureSide)
    ThrowHResult(E_FAIL);
  LayOut(ColorSpace_I420, frame.width, frame.height, picture);
  for (int plane = 0; plane < 3; ++plane) {
    const int width = plane == 0 ? frame.width : ChromaSide(frame.width);
    const int height = plane == 0 ? frame.height : ChromaSide(frame.height);
    CopyPlane(frame.data[plane], frame.linesize[plane], width, height, picture->bytes.data() + picture->offsets[plane]);
  }
}

const AVFrame& FfmpegVideoDecoder::AsYuv420p() {
  if (m_frame->format == AV_PIX_FMT_YUV420P) return *m_frame;
  const AVFrame& in = *m_frame;
  m_sws.reset(sws_getCachedContext(m_sws.release(), in.width, in.height, static_cast<AVPixelFormat>(in.format),
                                   in.width, in.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!m_sws) ThrowHResult(E_FAIL);
  if (!m_converted) m_converted.reset(av::Allocated(av_frame_alloc()));
  av_frame_unref(m_converted.get());
  m_converted->format = AV_PIX_FMT_YUV420P;
  m_converted->width = in.width;
  m_converted->height = in.height;
  av::Check(av_frame_get_buffer(m_converted.get(), 0));
  av::Check(sws_scale(m_sws.get(), in.data, in.linesize, 0, in.height, m_converted->data, m_converted->linesize));
  return *m_converted;
}

}  // namespace telo::medialib

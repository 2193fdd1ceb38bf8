/*
 * Encodes I420 pictures to H.264 and returns each frame with the token its picture came in with.
 * The constructor opens x264 and builds the configuration record from its global header.
 * EncodeFrames copies a picture into the encoder's frame, sends it and collects whatever packets
 * are ready; Drain ends the stream and collects the rest. Since B-frames make packets leave in
 * another order than pictures arrive, Send notes each picture's timestamp and token, and Frame
 * uses these notes to match the packets up again.
 */
#include "medialib/ffmpeg/FfmpegAvcEncoder.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
}

#include "format/AvcConfiguration.h"
#include "format/NalUnits.h"
#include "medialib/ffmpeg/AvResult.h"
#include "medialib/ffmpeg/FrameRate.h"
#include "medialib/ffmpeg/PictureLayout.h"

namespace telo::medialib {
namespace {

constexpr uint8_t kSequenceSet = 7;
constexpr uint8_t kPictureSet = 8;

// Only the size of the stride counts, since a picture stored bottom-up has a negative one.
bool PlaneFits(const PictureView& picture, int plane, int width) {
  return picture.planes[plane] && std::abs(picture.strides[plane]) >= width;
}

// The record of the first sequence and picture parameter sets of x264's global header.
std::vector<uint8_t> RecordOf(const AVCodecContext& context) {
  if (!context.extradata || context.extradata_size <= 0) ThrowHResult(E_FAIL);
  const auto units = flv::SplitAnnexB(context.extradata, static_cast<size_t>(context.extradata_size));
  const flv::NalUnit* sps = nullptr;
  const flv::NalUnit* pps = nullptr;
  // sps and pps point into units, which therefore has to live until the record is made. The first
  // set of each kind wins and later ones are ignored.
  for (const flv::NalUnit& unit : units) {
    if (unit.Type() == kSequenceSet && !sps) sps = &unit;
    if (unit.Type() == kPictureSet && !pps) pps = &unit;
  }
  if (!sps || !pps) ThrowHResult(E_FAIL);
  std::vector<uint8_t> record = flv::MakeAvcConfiguration(*sps, *pps);
  if (record.empty()) ThrowHResult(E_FAIL);
  return record;
}

// No key frame at a guessed scene change. x264's AVX-512 code (0.164) reads memory it never
// wrote, so that the same pictures give another stream after other work in the process;
// on such processors it stops at AVX2, which every one of them has.
const char* X264Parameters() noexcept {
  return (av_get_cpu_flags() & AV_CPU_FLAG_AVX512) != 0 ? "scenecut=0:asm=AVX2" : "scenecut=0";
}

}  // namespace

FfmpegAvcEncoder::FfmpegAvcEncoder(const VideoEncoderSettings& settings) {
  const AVRational rate = FrameRateAsRational(settings.frameRate);
  if (!settings.Plausible() || rate.num <= 0) ThrowHResult(E_INVALIDARG);
  Open(settings);
  // The global header and the B-frame delay are known only after Open has opened the encoder.
  m_configuration = RecordOf(*m_context);
  m_delay = m_context->has_b_frames;
  m_frame.reset(av::Allocated(av_frame_alloc()));
  m_frame->format = AV_PIX_FMT_YUV420P;
  m_frame->width = settings.width;
  m_frame->height = settings.height;
  av::Check(av_frame_get_buffer(m_frame.get(), 0));
  m_packet.reset(av::Allocated(av_packet_alloc()));
}

void FfmpegAvcEncoder::Open(const VideoEncoderSettings& settings) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) ThrowHResult(E_NOTIMPL);
  const AVRational rate = FrameRateAsRational(settings.frameRate);
  m_context.reset(av::Allocated(avcodec_alloc_context3(codec)));
  m_context->width = settings.width;
  m_context->height = settings.height;
  m_context->pix_fmt = AV_PIX_FMT_YUV420P;
  m_context->framerate = rate;
  // One tick is one picture: 25 frames per second give a time base of 1/25, so Send can simply
  // count timestamps 0, 1, 2.
  m_context->time_base = av_inv_q(rate);
  m_context->bit_rate = settings.bitRate;
  // Zero or a negative interval leaves libavcodec's default in place.
  if (settings.keyFrameInterval > 0) m_context->gop_size = settings.keyFrameInterval;
  m_context->thread_count = 1;
  m_context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av::Check(av_opt_set(m_context->priv_data, "profile", "high", 0));
  av::Check(av_opt_set_int(m_context->priv_data, "forced-idr", 1, 0));
  av::Check(av_opt_set(m_context->priv_data, "x264-params", X264Parameters(), 0));
  av::Check(avcodec_open2(m_context.get(), codec, nullptr));
}

HRESULT FfmpegAvcEncoder::EncodeFrames(const PictureView& picture, bool forceKeyFrame, int64_t token,
                                       std::vector<EncodedFrame>* out) {
  if (!out) return E_POINTER;
  const int width = m_context->width;
  const int height = m_context->height;
  // Send copies rows by the encoder's dimensions without further checks, so size, plane pointers
  // and strides have to be settled here.
  if (picture.colorSpace != ColorSpace_I420 || picture.width != width || picture.height != height ||
      picture.planeCount < 3 || !PlaneFits(picture, 0, width) || !PlaneFits(picture, 1, ChromaSide(width)) ||
      !PlaneFits(picture, 2, ChromaSide(width)))
    return E_INVALIDARG;
  if (m_drained) return E_UNEXPECTED;
  try {
    Send(&picture, forceKeyFrame, token);
    // Frames are appended to what out already holds. S_OK with nothing added is normal while the
    // encoder is still holding pictures back.
    Receive(out);
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

HRESULT FfmpegAvcEncoder::Drain(std::vector<EncodedFrame>* out) {
  if (!out) return E_POINTER;
  if (m_drained) return S_OK;
  try {
    // Set first, so that the end of the stream is sent only once even if draining fails; later
    // calls to Drain do nothing, and EncodeFrames returns E_UNEXPECTED.
    m_drained = true;
    Send(nullptr, false, 0);
    Receive(out);
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

// A picture, or null for the end of the stream.
void FfmpegAvcEncoder::Send(const PictureView* picture, bool forceKeyFrame, int64_t token) {
  if (!picture) {
    av::Check(avcodec_send_frame(m_context.get(), nullptr));
    return;
  }
  // The encoder may still hold the last picture's buffers; this copies them away if so.
  av::Check(av_frame_make_writable(m_frame.get()));
  for (int plane = 0; plane < 3; ++plane) {
    const int width = plane == 0 ? picture->width : ChromaSide(picture->width);
    const int height = plane == 0 ? picture->height : ChromaSide(picture->height);
    // Copied row by row because the two strides may differ; the signed offset lets a negative
    // source stride walk backwards through memory.
    for (int y = 0; y < height; ++y)
      std::memcpy(m_frame->data[plane] + static_cast<ptrdiff_t>(y) * m_frame->linesize[plane],
                  picture->planes[plane] + static_cast<ptrdiff_t>(y) * picture->strides[plane], width);
  }
  m_frame->pts = m_nextPts++;
  m_frame->pict_type = forceKeyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  av::Check(avcodec_send_frame(m_context.get(), m_frame.get()));
  // Noted only after the encoder has accepted the picture, so a refused one leaves no entry, and
  // before Receive, whose call to Frame looks the entries up.
  m_tokens.emplace(m_frame->pts, token);
  m_arrivals.push_back(m_frame->pts);
}

void FfmpegAvcEncoder::Receive(std::vector<EncodedFrame>* out) {
  for (;;) {
    const int received = avcodec_receive_packet(m_context.get(), m_packet.get());
    // EAGAIN means that the encoder wants another picture, AVERROR_EOF that draining is complete.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
    av::Check(received);
    // The bytes are taken out of the packet before it is released.
    EncodedFrame frame = Frame(*m_packet);
    av_packet_unref(m_packet.get());
    out->push_back(std::move(frame));
  }
}

// The token is found by presentation time, the decode time by arrival order. With a delay of 2 and
// pictures 0, 1, 2, 3, a first packet with pts 0 must have dts 0 - 2 = -2; if pts 3 comes next,
// its dts must be 1 - 2 = -1. Each packet uses up one entry of both notes.
EncodedFrame FfmpegAvcEncoder::Frame(const AVPacket& packet) {
  const auto token = m_tokens.find(packet.pts);
  // Decode times are taken as the arrival times moved back by the delay: a stream that
  // stamps them otherwise would make wrong composition times, so it fails here instead.
  if (token == m_tokens.end() || m_arrivals.empty() || packet.dts != m_arrivals.front() - m_delay)
    ThrowHResult(E_UNEXPECTED);
  m_arrivals.pop_front();
  EncodedFrame frame;
  frame.token = token->second;
  m_tokens.erase(token);
  frame.keyFrame = (packet.flags & AV_PKT_FLAG_KEY) != 0;
  // x264 separates its NAL units with Annex B start codes; they are split there and joined again
  // behind length fields.
  frame.bytes = flv::LengthPrefixed(flv::SplitAnnexB(packet.data, static_cast<size_t>(packet.size)));
  return frame;
}

}  // namespace telo::medialib

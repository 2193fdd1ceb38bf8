/*
 * Encodes PCM into MP3 frames or ADTS-wrapped AAC frames. Samples pass through a resampler into a
 * FIFO, leave it in blocks of the encoder's frame size, and the finished packets are appended to
 * the caller's buffer. Encode does this for each block of input and keeps the remainder queued;
 * Finish empties the resampler, the FIFO and the encoder in that order, after which no more input
 * is accepted. Time is counted in samples per channel throughout and becomes milliseconds only in
 * the results.
 */
#include "medialib/ffmpeg/FfmpegAudioEncoder.h"

#include <climits>

extern "C" {
#include <libavutil/opt.h>
}

#include "format/AdtsFrames.h"
#include "medialib/ffmpeg/AvResult.h"

namespace telo::medialib {
namespace {

// The values index m_flags, which is copied straight from the settings, so their order is fixed by
// mp3Flags.
enum Flag { kConstantRate, kCopyright, kJointStereo, kOriginal, kPrivate, kReservoir };

constexpr LONG kRawAac = 0xFF;  // the wave format tag of raw AAC

// Without planar 16-bit in the codec's list, its first format is taken; the resampler then
// converts the input to it.
AVSampleFormat EncoderFormat(const AVCodec& codec) {
  if (!codec.sample_fmts) ThrowHResult(E_FAIL);
  // Planar 16-bit takes our samples unchanged when LAME offers it; AAC takes floats only.
  for (const AVSampleFormat* f = codec.sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_S16P) return *f;
  return codec.sample_fmts[0];
}

void SetBit(uint8_t& byte, uint8_t mask, bool on) {
  byte = on ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

}  // namespace

FfmpegAudioEncoder::FfmpegAudioEncoder(const AudioEncoderSettings& settings)
    : m_flags(settings.mp3Flags), m_aac(settings.formatTag == kRawAac) {
  if (settings.sampleRate <= 0 || settings.channels <= 0 || settings.channels > 2 || settings.bitRate <= 0)
    ThrowHResult(E_INVALIDARG);
  // The encoder must be open first: the FIFO and the frame below take their sample format, layout
  // and frame size from the context.
  OpenEncoder(settings);
  m_fifo.reset(av::Allocated(av_audio_fifo_alloc(m_context->sample_fmt, settings.channels, m_context->frame_size)));
  m_frame.reset(av::Allocated(av_frame_alloc()));
  m_frame->format = m_context->sample_fmt;
  m_frame->nb_samples = m_context->frame_size;
  av::Check(av_channel_layout_copy(&m_frame->ch_layout, &m_context->ch_layout));
  av::Check(av_frame_get_buffer(m_frame.get(), 0));
  m_converted.reset(av::Allocated(av_frame_alloc()));
  m_packet.reset(av::Allocated(av_packet_alloc()));
}

void FfmpegAudioEncoder::OpenEncoder(const AudioEncoderSettings& settings) {
  const AVCodec* codec = avcodec_find_encoder_by_name(m_aac ? "aac" : "libmp3lame");
  if (!codec) ThrowHResult(E_NOTIMPL);
  m_context.reset(av::Allocated(avcodec_alloc_context3(codec)));
  m_context->sample_rate = settings.sampleRate;
  // With a time base of one sample, timestamps and packet durations are sample counts, which the
  // millisecond sums in Encode and Finish rely on.
  m_context->time_base = {1, settings.sampleRate};
  av_channel_layout_default(&m_context->ch_layout, settings.channels);
  m_context->sample_fmt = EncoderFormat(*codec);
  m_context->bit_rate = settings.bitRate;
  m_context->thread_count = 1;
  if (m_aac) {
    // The AudioSpecificConfig as extradata, for the ADTS headers and the caller.
    m_context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  } else {
    // These are the LAME wrapper's private options and take effect only if set before
    // avcodec_open2.
    av::Check(av_opt_set_int(m_context->priv_data, "abr", m_flags[kConstantRate] ? 0 : 1, 0));
    av::Check(av_opt_set_int(m_context->priv_data, "joint_stereo", m_flags[kJointStereo] ? 1 : 0, 0));
    av::Check(av_opt_set_int(m_context->priv_data, "reservoir", m_flags[kReservoir] ? 1 : 0, 0));
  }
  av::Check(avcodec_open2(m_context.get(), codec, nullptr));
  // EncodeQueued needs a positive frame size: with 0 its loop condition would hold even on an
  // empty FIFO.
  if (m_context->frame_size <= 0) ThrowHResult(E_FAIL);
  if (!m_aac) return;
  if (!m_context->extradata || m_context->extradata_size < 2) ThrowHResult(E_FAIL);
  m_configuration.assign(m_context->extradata, m_context->extradata + m_context->extradata_size);
}

HRESULT FfmpegAudioEncoder::Encode(const uint8_t* pcm, size_t size, LONG sampleRate, LONG channels, LONG bitsPerSample,
                                   EncodedAudio* out) {
  if (!out) return E_POINTER;
  out->bytes.clear();
  out->durationMs = 0.0;
  if (size > 0 && !pcm) return E_POINTER;
  if (sampleRate <= 0 || sampleRate > 384000 || channels <= 0 || channels > 8 ||
      (bitsPerSample != 8 && bitsPerSample != 16))
    return E_INVALIDARG;
  // Bytes per sample across all channels: 16-bit stereo gives 2 * 16 / 8 = 4, so 4410 bytes are
  // refused because 2 would be left over.
  const size_t blockAlign = static_cast<size_t>(channels) * bitsPerSample / 8;
  if (size % blockAlign != 0 || size / blockAlign > INT_MAX / 2) return E_INVALIDARG;
  if (m_finished) return E_UNEXPECTED;
  if (m_swr && (sampleRate != m_inRate || channels != m_inChannels || bitsPerSample != m_inBits)) return E_INVALIDARG;
  try {
    // m_swr doubles as the mark that the input format is fixed, which the check above depends on.
    if (!m_swr) ConfigureInput(sampleRate, channels, bitsPerSample);
    Queue(pcm, static_cast<int>(size / blockAlign));
    int64_t duration = 0;
    EncodeQueued(out, &duration);
    // The time covers the packets returned by this call, not the PCM passed in: two AAC frames of
    // 1024 samples at 44100 Hz make about 46.4 ms.
    out->durationMs = static_cast<double>(duration) * 1000.0 / m_context->sample_rate;
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

void FfmpegAudioEncoder::ConfigureInput(LONG sampleRate, LONG channels, LONG bitsPerSample) {
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, channels);
  SwrContext* swr = nullptr;
  const int made =
      swr_alloc_set_opts2(&swr, &m_context->ch_layout, m_context->sample_fmt, m_context->sample_rate, &layout,
                          bitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16, sampleRate, 0, nullptr);
  av_channel_layout_uninit(&layout);
  av::SwrPtr owned(swr);
  av::Check(made);
  av::Check(swr_init(owned.get()));
  // Stored only once swr_init has succeeded, so a failed setup leaves the input format open and
  // the next call can try again.
  m_swr = std::move(owned);
  m_inRate = sampleRate;
  m_inChannels = channels;
  m_inBits = bitsPerSample;
}

void FfmpegAudioEncoder::EnsureConvertedCapacity(int capacity) {
  if (capacity <= m_convertedCapacity) return;
  av_frame_unref(m_converted.get());
  // Unreferencing drops the buffer and resets the frame's fields. The capacity goes to 0 until the
  // new buffer exists, so a failed allocation is not mistaken for usable room later.
  m_convertedCapacity = 0;
  m_converted->format = m_context->sample_fmt;
  m_converted->nb_samples = capacity;
  av::Check(av_channel_layout_copy(&m_converted->ch_layout, &m_context->ch_layout));
  av::Check(av_frame_get_buffer(m_converted.get(), 0));
  m_convertedCapacity = capacity;
}

void FfmpegAudioEncoder::Queue(const uint8_t* pcm, int samples) {
  if (samples == 0) return;
  // This is an upper bound that includes samples the resampler still holds; swr_convert returns
  // the real count, and only that many go into the FIFO.
  const int capacity = av::Check(swr_get_out_samples(m_swr.get(), samples));
  EnsureConvertedCapacity(capacity);
  const uint8_t* in[] = {pcm};
  const int converted = av::Check(swr_convert(m_swr.get(), m_converted->data, capacity, in, samples));
  av::Check(av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(m_converted->data), converted));
}

// A resampler keeps a few samples back for its filter; they belong to the stream too.
void FfmpegAudioEncoder::FlushResampler() {
  // Without a configured input there is nothing to flush, and Finish goes on to end the encoder's
  // stream.
  if (!m_swr) return;
  const int capacity = av::Check(swr_get_out_samples(m_swr.get(), 0));
  if (capacity <= 0) return;
  EnsureConvertedCapacity(capacity);
  // Null input makes the resampler give up the samples it holds back.
  const int converted = av::Check(swr_convert(m_swr.get(), m_converted->data, capacity, nullptr, 0));
  av::Check(av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(m_converted->data), converted));
}

HRESULT FfmpegAudioEncoder::Finish(EncodedAudio* out) {
  if (!out) return E_POINTER;
  *out = EncodedAudio{};
  if (m_finished) return S_OK;
  try {
    // Set before the work starts, so that after a failure the stream is not ended twice; a second
    // Finish returns S_OK with empty output.
    m_finished = true;
    // The resampler's tail may complete another whole frame, so it has to be queued before
    // EncodeQueued runs. The short frame follows, and the null frame comes last because the
    // encoder takes no samples after it.
    FlushResampler();
    int64_t duration = 0;
    EncodeQueued(out, &duration);
    EncodeLastFrame(&duration, out);
    av::Check(avcodec_send_frame(m_context.get(), nullptr));
    Drain(out, &duration);
    out->durationMs = static_cast<double>(duration) * 1000.0 / m_context->sample_rate;
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

// LAME takes a last frame shorter than the others.
void FfmpegAudioEncoder::EncodeLastFrame(int64_t* duration, EncodedAudio* out) {
  const int left = av_audio_fifo_size(m_fifo.get());
  if (left <= 0) return;
  // EncodeQueued has left less than one frame here. A separate frame of exactly that length is
  // used because m_frame is sized for a full one.
  av::FramePtr last(av::Allocated(av_frame_alloc()));
  last->format = m_context->sample_fmt;
  last->nb_samples = left;
  av::Check(av_channel_layout_copy(&last->ch_layout, &m_context->ch_layout));
  av::Check(av_frame_get_buffer(last.get(), 0));
  av::Check(av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(last->data), left));
  last->pts = m_nextPts;
  m_nextPts += left;
  av::Check(avcodec_send_frame(m_context.get(), last.get()));
  Drain(out, duration);
}

// With a frame size of 1152 and 3000 samples queued, two frames go out with timestamps 1152 apart,
// and 696 samples wait for the next call or for Finish.
void FfmpegAudioEncoder::EncodeQueued(EncodedAudio* out, int64_t* duration) {
  const int frameSize = m_context->frame_size;
  while (av_audio_fifo_size(m_fifo.get()) >= frameSize) {
    // The encoder may still refer to the buffer of the frame sent before, which must not be
    // overwritten.
    av::Check(av_frame_make_writable(m_frame.get()));
    av::Check(av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(m_frame->data), frameSize));
    m_frame->pts = m_nextPts;
    m_nextPts += frameSize;
    av::Check(avcodec_send_frame(m_context.get(), m_frame.get()));
    Drain(out, duration);
  }
}

void FfmpegAudioEncoder::Drain(EncodedAudio* out, int64_t* duration) {
  for (;;) {
    const int received = avcodec_receive_packet(m_context.get(), m_packet.get());
    // EAGAIN means that more input is needed; AVERROR_EOF follows the last packet once Finish has
    // sent the null frame.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
    av::Check(received);
    AppendPacket(*m_packet, out);
    *duration += m_packet->duration;
    av_packet_unref(m_packet.get());
  }
}

void FfmpegAudioEncoder::AppendPacket(const AVPacket& packet, EncodedAudio* out) const {
  if (m_aac) {
    if (!flv::AppendAdtsFrame(m_configuration, packet.data, static_cast<size_t>(packet.size), out->bytes))
      ThrowHResult(E_FAIL);
    return;
  }
  // Kept as an offset because the insert may move the buffer and leave an earlier pointer
  // dangling.
  const size_t start = out->bytes.size();
  out->bytes.insert(out->bytes.end(), packet.data, packet.data + packet.size);
  MarkHeader(out->bytes.data() + start, packet.size);
}

void FfmpegAudioEncoder::MarkHeader(uint8_t* frame, int size) const {
  // Each packet is one frame starting with its header.
  if (size < 4 || frame[0] != 0xFF || (frame[1] & 0xE0) != 0xE0) ThrowHResult(E_FAIL);
  // Each bit is set or cleared outright, whatever LAME wrote: with the original flag on, a fourth
  // byte of 0x40 becomes 0x44; with it off, 0x44 becomes 0x40.
  SetBit(frame[2], 0x01, m_flags[kPrivate]);
  SetBit(frame[3], 0x08, m_flags[kCopyright]);
  SetBit(frame[3], 0x04, m_flags[kOriginal]);
}

}  // namespace telo::medialib

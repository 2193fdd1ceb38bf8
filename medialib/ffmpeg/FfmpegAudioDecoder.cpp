/*
 * Turns sound payloads into interleaved PCM through libavcodec. The constructor opens the decoder
 * that a wave format tag asks for and, for MP3 only, a parser beside it. Decode sends a payload
 * either through Parse, which cuts it into whole frames, or straight to DecodePacket, and Append
 * gathers what the decoder gives in the caller's chunk. The contexts, packet and frame are reused
 * from call to call, so payloads must come in stream order; the byte and sample counts that
 * DataRate divides also run across calls.
 */
#include "medialib/ffmpeg/FfmpegAudioDecoder.h"

#include <climits>
#include <cstring>

#include "medialib/ffmpeg/AvResult.h"
#include "medialib/WaveFormat.h"
#include "medialib/ffmpeg/Extradata.h"

namespace telo::medialib {
// The sample size matters for PCM alone: 8 and 16 bits have a decoder, while 24 bits give
// AV_CODEC_ID_NONE, which the constructor turns into E_NOTIMPL.
AVCodecID FfmpegAudioDecoder::CodecFor(LONG formatTag, LONG bitsPerSample) noexcept {
  switch (formatTag) {
    case kWaveFormatMp3: return AV_CODEC_ID_MP3;
    case kWaveFormatRawAac: return AV_CODEC_ID_AAC;
    case kWaveFormatAdpcm: return AV_CODEC_ID_ADPCM_SWF;
    case kWaveFormatALaw: return AV_CODEC_ID_PCM_ALAW;
    case kWaveFormatMuLaw: return AV_CODEC_ID_PCM_MULAW;
    case kWaveFormatNellymoser: return AV_CODEC_ID_NELLYMOSER;
    case kWaveFormatSpeex: return AV_CODEC_ID_SPEEX;
    case kWaveFormatPcm:
      if (bitsPerSample == 8) return AV_CODEC_ID_PCM_U8;
      if (bitsPerSample == 16) return AV_CODEC_ID_PCM_S16LE;
      return AV_CODEC_ID_NONE;
    default: return AV_CODEC_ID_NONE;
  }
}

FfmpegAudioDecoder::FfmpegAudioDecoder(const AudioDecoderSettings& settings) {
  if (settings.sampleRate <= 0 || settings.sampleRate > 384000 || settings.channels <= 0 || settings.channels > 8)
    ThrowHResult(E_INVALIDARG);
  const AVCodecID id = CodecFor(settings.formatTag, settings.bitsPerSample);
  const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
  if (!codec) ThrowHResult(E_NOTIMPL);
  m_context.reset(av::Allocated(avcodec_alloc_context3(codec)));
  // For AAC only what the configuration leaves open; it says the rest.
  m_context->sample_rate = settings.sampleRate;
  av_channel_layout_default(&m_context->ch_layout, settings.channels);
  m_context->thread_count = 1;
  // The decoder reads its extradata while it is being opened, so this has to come before
  // avcodec_open2.
  if (codec->id == AV_CODEC_ID_AAC) {
    if (settings.configuration.empty()) ThrowHResult(MediaError_NotConfigured);
    av::SetExtradata(*m_context, settings.configuration);
  }
  av::Check(avcodec_open2(m_context.get(), codec, nullptr));
  if (codec->id == AV_CODEC_ID_MP3) {
    m_parser.reset(av::Allocated(av_parser_init(AV_CODEC_ID_MP3)));
    m_parserContext.reset(av::Allocated(avcodec_alloc_context3(nullptr)));
    m_parserContext->codec_id = AV_CODEC_ID_MP3;
    // At 0 the parser keeps the running average of the frames' own bit rates here.
    m_parserContext->bit_rate = 0;
  }
  m_keepU8 = codec->id == AV_CODEC_ID_PCM_U8;
  m_packet.reset(av::Allocated(av_packet_alloc()));
  m_frame.reset(av::Allocated(av_frame_alloc()));
}

HRESULT FfmpegAudioDecoder::Decode(const uint8_t* data, size_t size, PcmChunk* pcm) {
  if (!pcm) return E_POINTER;
  pcm->bytes.clear();
  // Filled in before decoding so that a call that completes no frame still reports a format;
  // Append replaces rate and channels with those of the frames themselves.
  pcm->sampleRate = m_context->sample_rate;
  pcm->channels = m_context->ch_layout.nb_channels;
  pcm->bitsPerSample = m_keepU8 ? 8 : 16;
  if (size == 0) return S_OK;
  if (!data) return E_POINTER;
  if (size > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return E_INVALIDARG;
  try {
    m_payloadBytes += static_cast<int64_t>(size);
    if (m_parser)
      Parse(data, size, pcm);
    else
      DecodePacket(data, size, pcm);
    return S_OK;
  } catch (...) {
    return CurrentExceptionToHResult();
  }
}

void FfmpegAudioDecoder::Parse(const uint8_t* data, size_t size, PcmChunk* pcm) {
  // The parser may read beyond the bytes it is given, so it works on a copy with zeroed padding;
  // left counts the payload only, never the padding.
  m_input.assign(data, data + size);
  m_input.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  const uint8_t* next = m_input.data();
  int left = static_cast<int>(size);
  while (left > 0) {
    uint8_t* frame = nullptr;
    int frameSize = 0;
    // The parser keeps an unfinished frame between calls: it can use up bytes and give no frame,
    // or give one that began in an earlier payload.
    const int used = av_parser_parse2(m_parser.get(), m_parserContext.get(), &frame, &frameSize, next, left,
                                      AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used < 0 || used > left) ThrowHResult(E_FAIL);
    next += used;
    left -= used;
    if (frameSize > 0) DecodePacket(frame, static_cast<size_t>(frameSize), pcm);
    // Neither bytes taken nor a frame given means no progress, and without this exit the loop
    // would not end.
    if (used == 0 && frameSize == 0) break;
  }
}

void FfmpegAudioDecoder::DecodePacket(const uint8_t* data, size_t size, PcmChunk* pcm) {
  av::Check(av_new_packet(m_packet.get(), static_cast<int>(size)));
  std::memcpy(m_packet->data, data, size);
  const int sent = avcodec_send_packet(m_context.get(), m_packet.get());
  // Released before the result is checked, so that a refused packet does not stay in m_packet.
  av_packet_unref(m_packet.get());
  av::Check(sent);
  for (;;) {
    const int received = avcodec_receive_frame(m_context.get(), m_frame.get());
    // EAGAIN is the normal end here: the decoder wants more input before it can give another
    // frame.
    if (received == AVERROR(EAGAIN)) return;
    av::Check(received);
    Append(*m_frame, pcm);
  }
}

void FfmpegAudioDecoder::Append(const AVFrame& frame, PcmChunk* pcm) {
  const int channels = frame.ch_layout.nb_channels;
  if (frame.nb_samples <= 0 || channels <= 0) return;
  // A stream that changes format mid-chunk would make the chunk's header wrong.
  if (!pcm->bytes.empty() && (pcm->sampleRate != frame.sample_rate || pcm->channels != channels)) ThrowHResult(E_FAIL);
  pcm->sampleRate = frame.sample_rate;
  pcm->channels = channels;
  // Unsigned 8-bit PCM is already interleaved in the first plane, one byte a sample: 441 samples
  // of 2 channels are 882 bytes.
  if (m_keepU8)
    pcm->bytes.insert(pcm->bytes.end(), frame.data[0],
                      frame.data[0] + static_cast<size_t>(frame.nb_samples) * channels);
  else
    m_toS16.AppendS16(frame, pcm->bytes);
  m_samplesOut += frame.nb_samples;
}

// Outside MP3 this is payload bits over seconds of sound. One second of 8-bit mono PCM at 11025 Hz
// gives 11025 * 8 * 11025 / 11025 = 88200. Before the first decoded sample it returns 0, which
// also avoids dividing by zero.
LONG FfmpegAudioDecoder::DataRate() const {
  if (m_parser) return static_cast<LONG>(m_parserContext->bit_rate);
  if (m_samplesOut == 0) return 0;
  return static_cast<LONG>(m_payloadBytes * 8 * m_context->sample_rate / m_samplesOut);
}

}  // namespace telo::medialib

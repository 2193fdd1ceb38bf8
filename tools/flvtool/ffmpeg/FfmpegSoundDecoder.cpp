/*
 * Decodes packets and queues the sound as interleaved 16-bit blocks. The constructor settles the
 * output rate and channels and builds the resampler to match; Decode then passes the decoder's
 * frames through Resample. Block times come from the count of samples already delivered, not from
 * packet timestamps, so one block starts where the last ended.
 */
#include "tools/flvtool/ffmpeg/FfmpegSoundDecoder.h"

#include "tools/flvtool/ToolError.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace telo::flvtool {

FfmpegSoundDecoder::FfmpegSoundDecoder(const AVStream& stream, const std::string& path, SoundCoding coding)
    : m_path(path), m_codec(av::OpenDecoder(stream, path)), m_frame(av_frame_alloc()) {
  if (!m_frame) throw std::bad_alloc();
  AVChannelLayout input{};
  // A decoder that gives only a channel count gets the default layout for that count, and stereo
  // if even the count is missing.
  if (av_channel_layout_copy(&input, &m_codec->ch_layout) < 0 || input.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&input, m_codec->ch_layout.nb_channels > 0 ? m_codec->ch_layout.nb_channels : 2);
  // Mono stays mono; other layouts, 5.1 for example, are mixed to stereo.
  m_info.channels = input.nb_channels == 1 ? 1 : 2;
  m_info.sampleRate = FlvSampleRate(m_codec->sample_rate, coding);
  AVChannelLayout output{};
  av_channel_layout_default(&output, m_info.channels);
  SwrContext* resampler = nullptr;
  int error = swr_alloc_set_opts2(&resampler, &output, AV_SAMPLE_FMT_S16, m_info.sampleRate, &input,
                                  m_codec->sample_fmt, m_codec->sample_rate, 0, nullptr);
  m_resampler.reset(resampler);
  // The resampler has its own copies by now. Both layouts are released before the error checks,
  // because a throw would skip the calls.
  av_channel_layout_uninit(&input);
  av_channel_layout_uninit(&output);
  if (error >= 0) error = swr_init(m_resampler.get());
  if (error < 0) ThrowFileError(path, "cannot resample its sound: " + av::ErrorText(error));
}

void FfmpegSoundDecoder::Decode(const AVPacket* packet, std::deque<InputSamples>& out) {
  int error = avcodec_send_packet(m_codec.get(), packet);
  if (error < 0 && error != AVERROR_EOF) ThrowFileError(m_path, "sound decoding failed: " + av::ErrorText(error));
  while ((error = avcodec_receive_frame(m_codec.get(), m_frame.get())) >= 0) {
    Resample(const_cast<const uint8_t**>(m_frame->extended_data), m_frame->nb_samples, out);
    av_frame_unref(m_frame.get());
  }
  // EAGAIN means the decoder wants another packet, AVERROR_EOF that it is drained; both end the
  // loop normally.
  if (error != AVERROR(EAGAIN) && error != AVERROR_EOF)
    ThrowFileError(m_path, "sound decoding failed: " + av::ErrorText(error));
  // The resampler holds samples back between calls. Null input brings out this tail, after the
  // last decoded frames have gone in.
  if (!packet) Resample(nullptr, 0, out);
}

void FfmpegSoundDecoder::Resample(const uint8_t** input, int inputSamples, std::deque<InputSamples>& out) {
  // An upper bound that includes samples buffered inside the resampler; the block is cut to the
  // real number below.
  const int room = swr_get_out_samples(m_resampler.get(), inputSamples);
  if (room <= 0) return;
  InputSamples block;
  block.samples.resize(static_cast<size_t>(room) * static_cast<size_t>(m_info.channels));
  uint8_t* target = reinterpret_cast<uint8_t*>(block.samples.data());
  const int made = swr_convert(m_resampler.get(), &target, room, input, inputSamples);
  if (made < 0) ThrowFileError(m_path, "resampling failed: " + av::ErrorText(made));
  if (made == 0) return;
  block.samples.resize(static_cast<size_t>(made) * static_cast<size_t>(m_info.channels));
  // Set before the count grows, so it marks the block's start: after 22050 samples at 44100 Hz it
  // is 500 ms.
  block.timeMs = static_cast<double>(m_delivered) * 1000.0 / m_info.sampleRate;
  m_delivered += made;
  out.push_back(std::move(block));
}

}  // namespace telo::flvtool

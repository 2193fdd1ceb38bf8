#include "medialib/ffmpeg/SampleConverter.h"

#include "medialib/ffmpeg/AvResult.h"

namespace telo::medialib {

void SampleConverter::AppendS16(const AVFrame& frame, std::vector<uint8_t>& out) {
  if (frame.nb_samples <= 0) return;
  if (!Matches(frame)) Configure(frame);
  const size_t start = out.size();
  const size_t bytes = static_cast<size_t>(frame.nb_samples) * m_channels * 2;
  out.resize(start + bytes);
  uint8_t* target = out.data() + start;
  // Same rate in and out: every call converts exactly the samples it is given.
  const int converted = av::Check(swr_convert(m_swr.get(), &target, frame.nb_samples,
                                              const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples));
  out.resize(start + static_cast<size_t>(converted) * m_channels * 2);
}

bool SampleConverter::Matches(const AVFrame& frame) const {
  return m_swr && frame.format == m_format && frame.sample_rate == m_sampleRate &&
         frame.ch_layout.nb_channels == m_channels;
}

void SampleConverter::Configure(const AVFrame& frame) {
  m_swr.reset();
  const int channels = frame.ch_layout.nb_channels;
  if (channels <= 0 || frame.sample_rate <= 0) ThrowHResult(E_FAIL);
  // Decoders that know only a channel count leave the order unspecified; the same default
  // layout on both sides keeps the channels where they are.
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, channels);
  SwrContext* swr = nullptr;
  const int made = swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, frame.sample_rate, &layout,
                                       static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
  av_channel_layout_uninit(&layout);
  m_swr.reset(swr);
  av::Check(made);
  av::Check(swr_init(m_swr.get()));
  m_format = frame.format;
  m_sampleRate = frame.sample_rate;
  m_channels = channels;
}

}  // namespace telo::medialib

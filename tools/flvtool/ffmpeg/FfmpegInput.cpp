/*
 * Splits one file into its streams and serves pictures and sound from two queues. ReadPicture and
 * ReadSamples call Pump until their own queue has an entry or the file is drained. Packets of both
 * streams come interleaved, so pumping for one may fill the other's queue as well. A dropped
 * stream loses its decoder and queue, and its later packets are read and discarded.
 */
#include "tools/flvtool/ffmpeg/FfmpegInput.h"

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {

FfmpegInput::FfmpegInput(const std::string& path, SoundCoding coding) : m_path(path), m_packet(av_packet_alloc()) {
  if (!m_packet) throw std::bad_alloc();
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* format = nullptr;
  int error = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
  // On failure avformat_open_input leaves nothing to free, so the owner takes the pointer only
  // after this check.
  if (error < 0) ThrowFileError(path, "cannot read it: " + av::ErrorText(error));
  m_format.reset(format);
  error = avformat_find_stream_info(m_format.get(), nullptr);
  if (error < 0) ThrowFileError(path, av::ErrorText(error));
  m_videoIndex = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  m_audioIndex = av_find_best_stream(m_format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (m_videoIndex >= 0) m_video = std::make_unique<FfmpegPictureDecoder>(*m_format->streams[m_videoIndex], path);
  if (m_audioIndex >= 0) m_audio = std::make_unique<FfmpegSoundDecoder>(*m_format->streams[m_audioIndex], path, coding);
  if (!m_video && !m_audio) ThrowFileError(path, "it holds neither video nor sound");
}

std::optional<VideoStreamInfo> FfmpegInput::Video() const {
  if (!m_video) return std::nullopt;
  return m_video->Info();
}

std::optional<AudioStreamInfo> FfmpegInput::Audio() const {
  if (!m_audio) return std::nullopt;
  return m_audio->Info();
}

double FfmpegInput::LengthMs() const {
  // The duration counts in units of AV_TIME_BASE, a million to the second, so 2500000 gives 2500
  // ms. An unknown length is negative and comes out as 0.
  return m_format->duration > 0 ? static_cast<double>(m_format->duration) * 1000.0 / AV_TIME_BASE : 0.0;
}

bool FfmpegInput::Pump() {
  if (m_drained) return false;
  const int error = av_read_frame(m_format.get(), m_packet.get());
  if (error < 0) {
    if (error != AVERROR_EOF) ThrowFileError(m_path, av::ErrorText(error));
    // Null packets make the decoders give up what they still hold back. That may fill a queue, so
    // this call still returns true and the next one returns false.
    if (m_video) m_video->Decode(nullptr, m_pictures);
    if (m_audio) m_audio->Decode(nullptr, m_sound);
    m_drained = true;
    return true;
  }
  if (m_video && m_packet->stream_index == m_videoIndex) m_video->Decode(m_packet.get(), m_pictures);
  if (m_audio && m_packet->stream_index == m_audioIndex) m_audio->Decode(m_packet.get(), m_sound);
  // The packet holds a reference to its data, which must be released before the next read.
  av_packet_unref(m_packet.get());
  return true;
}

bool FfmpegInput::ReadPicture(InputPicture& picture) {
  while (m_video && m_pictures.empty() && Pump()) {
  }
  if (m_pictures.empty()) return false;
  picture = std::move(m_pictures.front());
  m_pictures.pop_front();
  return true;
}

bool FfmpegInput::ReadSamples(InputSamples& samples) {
  while (m_audio && m_sound.empty() && Pump()) {
  }
  if (m_sound.empty()) return false;
  samples = std::move(m_sound.front());
  m_sound.pop_front();
  return true;
}

void FfmpegInput::DropVideo() {
  m_video.reset();
  m_pictures.clear();
}

void FfmpegInput::DropAudio() {
  m_audio.reset();
  m_sound.clear();
}

}  // namespace telo::flvtool

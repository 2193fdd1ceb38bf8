#include "component/AudioWriter.h"

#include <cmath>
#include <cstring>

#include "component/ComponentFailure.h"
#include "component/EncodedAudioPayload.h"
#include "component/FlvTagWriter.h"
#include "component/PcmFormat.h"
#include "format/CFLV_AudioData.h"
#include "media/MediaClass.h"
#include "media/WaveFormatTag.h"

namespace telo::component {

AudioWriter::AudioWriter(CFlashOutputStream& stream, const MediaSet& media, const StreamSetup& streams) noexcept
    : m_stream(stream), m_media(media), m_streams(streams) {}

void AudioWriter::Start() {
  if (!m_media.audioCodec) ThrowError(ComponentError::AudioFormatUnsupported);
  ThrowIfFailed(m_media.audioCodec->put_TargetFormat(m_media.audioFormat.get()));
  ThrowIfFailed(m_media.audioCodec->put_Mode(AudioMode_Encoding));
}

void AudioWriter::Write(IAudioData& sound) {
  if (!m_media.audioCodec) ThrowError(ComponentError::FileAccess);
  ComPtr<IUnknown> output;
  ThrowIfFailed(m_media.audioCodec->Convert(&sound, output.put()));
  // An encoder that keeps everything back for now hands out nothing.
  if (!output) return;
  const auto encoded = output.Query<IMediaData>();
  BYTE* buffer = nullptr;
  LONG size = 0;
  double duration = 0.0;
  ThrowIfFailed(encoded->get_Buffer(&buffer));
  ThrowIfFailed(encoded->get_DataSize(&size));
  ThrowIfFailed(encoded->get_Duration(&duration));
  if (!std::isfinite(duration)) ThrowError(ComponentError::FileAccess);
  const EncodedAudioPayload payload = EncodedAudioPayload::Locate(buffer, size);
  const bool written = WriteTag(payload.data, payload.length);
  m_currentTime += duration;
  m_duration = m_currentTime;
  if (!written) ThrowError(ComponentError::FileAccess);
}

// An MP3 encoder holds the last frames of the sound back; they go out as the file's last
// audio tag, fed by an input without samples.
void AudioWriter::Finish() {
  if (!m_streams.AudioEnabled() || !m_media.audioCodec) return;
  if (FAILED(m_media.audioCodec->put_Mode(AudioMode_Finishing))) return;
  const AudioValues& audio = m_streams.audio;
  const PcmDescription pcm{audio.sampleRate > 0 ? audio.sampleRate : 44100, audio.channels == 1 ? 1 : 2,
                           audio.bitsPerSample == 8 ? 8 : 16, 0};
  PcmFormat::Header header;
  const size_t length = PcmFormat::Build(pcm, header);
  auto empty = MediaClass(CLSID_AudioData).Make<IAudioData>();
  ThrowIfFailed(empty->AllocateBuffer(static_cast<LONG>(length)));
  BYTE* buffer = nullptr;
  ThrowIfFailed(empty->get_Buffer(&buffer));
  if (!buffer) ThrowError(ComponentError::Memory);
  std::memcpy(buffer, header.data(), length);
  try {
    Write(*empty.get());
  } catch (...) {
    ThrowError(ComponentError::FileAccess);
  }
}

// An empty payload writes no tag and counts as written.
bool AudioWriter::WriteTag(const BYTE* payload, int32_t length) {
  if (length < 1) return true;
  auto body = std::make_unique<CFLV_AudioData>();
  switch (static_cast<WaveFormatTag>(m_streams.audio.formatTag)) {
    case WaveFormatTag::Pcm: body->SoundFormat = flv::Code(flv::SoundFormat::PcmPlatformEndian); break;
    case WaveFormatTag::Adpcm: body->SoundFormat = flv::Code(flv::SoundFormat::Adpcm); break;
    default: body->SoundFormat = flv::Code(flv::SoundFormat::Mp3); break;
  }
  body->SetSampleRate(m_streams.audio.sampleRate);
  if (m_streams.audio.bitsPerSample == 8) body->SoundSize = 0;
  if (m_streams.audio.channels == 1) body->SoundType = 0;
  if (payload) body->AttachPayload(payload, length);
  return FlvTagWriter(m_stream).Write(std::move(body), flv::TagType::Audio, m_currentTime);
}

}  // namespace telo::component

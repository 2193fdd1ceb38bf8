/*
 * Runs sound buffers through the media set's audio codec and appends the encoded result as FLV
 * audio tags. Start puts the codec into encoding mode, Write then takes one buffer at a time, and
 * Finish comes last, sending a buffer without samples through Write to flush the codec. Write
 * sends ADTS output down one branch, a tag for each frame, and other output down another as a
 * single tag. Both stamp their tags from m_currentTime, which moves on only after they return;
 * m_shift is added as a tag is queued, so the reported times stay unshifted.
 */
#include "component/AudioWriter.h"

#include <cmath>
#include <cstring>

#include "component/ComponentFailure.h"
#include "component/EncodedAudioPayload.h"
#include "component/PcmFormat.h"
#include "format/AdtsFrames.h"
#include "format/CFLV_AudioData.h"
#include "format/CFLV_TemplateData.h"
#include "media/WaveFormatTag.h"

namespace telo::component {

namespace {

constexpr uint16_t kWaveFormatHeAac = 0x1610;
constexpr uint16_t kAdtsPayload = 1;

// An encoder's output headed by HEAACWAVEINFO with the ADTS payload type.
bool IsAdtsAac(const BYTE* buffer, LONG size) noexcept {
  // The two bytes past the bare header hold the payload type read below at offsets 18 and 19, so a
  // shorter buffer is turned away before a byte is read.
  if (!buffer || size < EncodedAudioPayload::kWaveHeaderSize + 2) return false;
  // The fields are little-endian: bytes 10 16 (hex) give 0x1610.
  const uint16_t tag = static_cast<uint16_t>(buffer[0] | buffer[1] << 8);
  const uint16_t extra = static_cast<uint16_t>(buffer[16] | buffer[17] << 8);
  const uint16_t payloadType = static_cast<uint16_t>(buffer[18] | buffer[19] << 8);
  // An extra size of at least 2 shows that bytes 18 and 19 belong to the header and are not
  // already sound.
  return tag == kWaveFormatHeAac && extra >= 2 && payloadType == kAdtsPayload;
}

}  // namespace

AudioWriter::AudioWriter(CFlashOutputStream& stream, const MediaSet& media, const StreamSetup& streams) noexcept
    : m_tags(stream), m_media(media), m_streams(streams) {}

void AudioWriter::Start() {
  if (!m_media.audioCodec) ThrowError(ComponentError::AudioFormatUnsupported);
  ThrowIfFailed(m_media.audioCodec->put_TargetFormat(m_media.audioFormat.get()));
  ThrowIfFailed(m_media.audioCodec->put_Mode(AudioMode_Encoding));
}

double AudioWriter::Priming() const {
  // A codec without IEncoderInfo counts as having no priming; one that offers it but fails to
  // answer raises.
  if (m_streams.audio.formatTag != Code(WaveFormatTag::RawAac) || !m_media.audioCodec) return 0.0;
  ComPtr<IEncoderInfo> encoder;
  if (FAILED(m_media.audioCodec.QueryTo(encoder)) || !encoder) return 0.0;
  double priming = 0.0;
  ThrowIfFailed(encoder->get_Priming(&priming));
  // The negated comparison also catches NaN, which a plain "priming < 0.0" would let through.
  if (!(priming >= 0.0) || !std::isfinite(priming)) ThrowError(ComponentError::AudioFormatUnsupported);
  return priming;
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
  // A NaN or infinite duration would stay in m_currentTime and spoil every later timestamp, so it
  // is stopped before a tag is written.
  if (!std::isfinite(duration)) ThrowError(ComponentError::FileAccess);
  const EncodedAudioPayload payload = EncodedAudioPayload::Locate(buffer, size);
  const bool written = IsAdtsAac(buffer, size) ? WriteAacFrames(payload, duration)
                                                : WriteTag(payload.data, payload.length, m_currentTime);
  // The clock moves before the failure below is raised, so a buffer reported as unwritten still
  // uses up its playing time.
  m_currentTime += duration;
  m_duration = m_currentTime;
  if (!written) ThrowError(ComponentError::FileAccess);
}

// AAC comes as ADTS frames (a wave header of tag 0x1610, payload type 1): each frame goes
// to a tag of its own, the first after the AudioSpecificConfig's, and the frames share the
// buffer's playing time evenly.
bool AudioWriter::WriteAacFrames(const EncodedAudioPayload& payload, double duration) {
  flv::AdtsStream stream;
  // An empty payload skips the split, leaves no frames and so counts as written.
  if (payload.length > 0 && !flv::SplitAdts(payload.data, static_cast<size_t>(payload.length), stream)) return false;
  if (stream.frames.empty()) return true;
  // The configuration comes from the first buffer that holds frames. The flag is set only once its
  // tag is accepted, so after a failure the next buffer tries again.
  if (!m_aacConfigured) {
    if (!WriteAacPacket(flv::AacPacketType::SequenceHeader, stream.configuration.data(), stream.configuration.size(),
                        m_currentTime))
      return false;
    m_aacConfigured = true;
  }
  // At a clock of 1000 ms, four frames sharing 92 ms get a step of 23 and go out at 1000, 1023,
  // 1046 and 1069; Write then moves the clock to 1092. The early return above keeps the divisor
  // from being 0.
  const double step = duration / static_cast<double>(stream.frames.size());
  for (size_t i = 0; i < stream.frames.size(); ++i) {
    const double time = m_currentTime + step * static_cast<double>(i);
    if (!WriteAacPacket(flv::AacPacketType::Raw, stream.frames[i].data, stream.frames[i].size, time)) return false;
  }
  return true;
}

bool AudioWriter::WriteAacPacket(flv::AacPacketType type, const uint8_t* data, size_t size, double time) {
  // Two bytes go before the data in the tag, the sound header and the packet type, so the largest
  // size accepted is kMaxDataSize - 3.
  if (size >= static_cast<size_t>(CFLV_TemplateData::kMaxDataSize) - 2) return false;
  HeapBlock payload;
  if (!payload.Allocate(1 + size)) ThrowError(ComponentError::Memory);
  payload.get()[0] = flv::Code(type);
  if (size > 0) std::memcpy(payload.get() + 1, data, size);
  // AAC's header byte is fixed: 44 kHz, 16-bit, stereo whatever the sound is.
  auto body = std::make_unique<CFLV_AudioData>();
  body->SoundFormat = flv::Code(flv::SoundFormat::Aac);
  body->AttachPayload(payload.get(), static_cast<int32_t>(payload.size()));
  return m_tags.Add(std::move(body), time + m_shift);
}

// An MP3 encoder holds the last frames of the sound back; they go out as the file's last
// audio tag, fed by an input without samples.
void AudioWriter::Finish() {
  if (!m_streams.AudioEnabled() || !m_media.audioCodec) return;
  if (FAILED(m_media.audioCodec->put_Mode(AudioMode_Finishing))) return;
  const AudioValues& audio = m_streams.audio;
  // Values the stream setup lacks or that fall outside the plain PCM choices are replaced: 0 Hz, 6
  // channels and 24 bits become 44100 Hz, stereo and 16 bits.
  const PcmDescription pcm{audio.sampleRate > 0 ? audio.sampleRate : 44100, audio.channels == 1 ? 1 : 2,
                           audio.bitsPerSample == 8 ? 8 : 16, 0};
  PcmFormat::Header header;
  const size_t length = PcmFormat::Build(pcm, header);
  auto empty = m_media.classes.audioData.Make<IAudioData>();
  ThrowIfFailed(empty->AllocateBuffer(static_cast<LONG>(length)));
  BYTE* buffer = nullptr;
  ThrowIfFailed(empty->get_Buffer(&buffer));
  if (!buffer) ThrowError(ComponentError::Memory);
  std::memcpy(buffer, header.data(), length);
  try {
    // The usual path stamps the held-back frames from m_currentTime and adds their playing time to
    // the duration.
    Write(*empty.get());
  } catch (...) {
    ThrowError(ComponentError::FileAccess);
  }
}

// An empty payload writes no tag and counts as written.
bool AudioWriter::WriteTag(const BYTE* payload, int32_t length, double time) {
  if (length < 1) return true;
  auto body = std::make_unique<CFLV_AudioData>();
  // A format tag other than PCM or ADPCM is labelled MP3.
  switch (static_cast<WaveFormatTag>(m_streams.audio.formatTag)) {
    case WaveFormatTag::Pcm: body->SoundFormat = flv::Code(flv::SoundFormat::PcmPlatformEndian); break;
    case WaveFormatTag::Adpcm: body->SoundFormat = flv::Code(flv::SoundFormat::Adpcm); break;
    default: body->SoundFormat = flv::Code(flv::SoundFormat::Mp3); break;
  }
  body->SetSampleRate(m_streams.audio.sampleRate);
  // FLV codes 8-bit and mono as 0; for other values the fields keep what the new body starts with.
  if (m_streams.audio.bitsPerSample == 8) body->SoundSize = 0;
  if (m_streams.audio.channels == 1) body->SoundType = 0;
  if (payload) body->AttachPayload(payload, length);
  return m_tags.Add(std::move(body), time + m_shift);
}

}  // namespace telo::component

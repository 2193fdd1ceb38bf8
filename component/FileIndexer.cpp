#include "component/FileIndexer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "component/ComponentFailure.h"
#include "component/FourCC.h"
#include "component/SafeMath.h"
#include "format/AacConfiguration.h"
#include "format/AvcConfiguration.h"
#include "format/CFLV_Header.h"
#include "format/CFLV_ScriptData.h"
#include "format/FlvConstants.h"
#include "media/WaveFormatTag.h"

namespace telo::component {

namespace {

using flv::Code;

int32_t SampleRateOf(int32_t soundRate) noexcept {
  switch (soundRate) {
    case 0: return 5500;
    case 1: return 11025;
    case 2: return 22050;
    default: return 44100;
  }
}

// What a legacy sound tag's header describes. Formats with a rate, or channels, of their
// own ignore the header's bits for them; a format none of ours decodes gets tag 0, never a
// number that names another format.
AudioValues SoundOf(const flv::AudioPacket& packet) noexcept {
  using flv::SoundFormat;
  AudioValues values;
  values.sampleRate = SampleRateOf(packet.rateCode);
  values.channels = packet.stereo ? 2 : 1;
  values.bitsPerSample = packet.sixteenBits ? 16 : 8;
  switch (static_cast<SoundFormat>(packet.soundFormat)) {
    case SoundFormat::PcmPlatformEndian:
    case SoundFormat::PcmLittleEndian: values.formatTag = Code(WaveFormatTag::Pcm); break;  // what wave PCM is
    case SoundFormat::Adpcm: values.formatTag = Code(WaveFormatTag::Adpcm); break;
    case SoundFormat::Mp3: values.formatTag = Code(WaveFormatTag::Mp3); break;
    case SoundFormat::Mp3At8k:
      values.formatTag = Code(WaveFormatTag::Mp3);
      values.sampleRate = 8000;
      break;
    case SoundFormat::Nellymoser16kMono:
    case SoundFormat::Nellymoser8kMono:
      values.sampleRate = packet.soundFormat == Code(SoundFormat::Nellymoser16kMono) ? 16000 : 8000;
      values.channels = 1;
      values.formatTag = Code(WaveFormatTag::Nellymoser);
      break;
    case SoundFormat::Nellymoser: values.formatTag = Code(WaveFormatTag::Nellymoser); break;
    case SoundFormat::G711ALaw:
    case SoundFormat::G711MuLaw:
      values.sampleRate = 8000;
      values.bitsPerSample = 8;
      values.formatTag = Code(packet.soundFormat == Code(SoundFormat::G711ALaw) ? WaveFormatTag::ALaw
                                                                                 : WaveFormatTag::MuLaw);
      break;
    case SoundFormat::Speex:
      values.sampleRate = 16000;
      values.channels = 1;
      values.bitsPerSample = 16;
      values.formatTag = Code(WaveFormatTag::Speex);
      break;
    default: values.formatTag = Code(WaveFormatTag::Unknown); break;
  }
  return values;
}

// The FourCC of a video codec id; 0 for ids that name none of ours.
DWORD FourCCOf(int32_t codecId) noexcept {
  switch (static_cast<flv::VideoCodecId>(codecId)) {
    case flv::VideoCodecId::SorensonH263: return kFourCCS263;
    case flv::VideoCodecId::ScreenVideo: return kFourCCFSV1;
    case flv::VideoCodecId::ScreenVideo2: return kFourCCFSV2;
    case flv::VideoCodecId::Vp6:
    case flv::VideoCodecId::Vp6Alpha: return kFourCCVP6F;
    case flv::VideoCodecId::Avc: return kFourCCAVC1;
    case flv::VideoCodecId::Hevc: return kFourCCHVC1;
    default: return 0;
  }
}

// The frame type a legacy video tag is indexed with: the header's, or a key frame for the
// types past disposable inter frames (generated key frames, video info), as the tag's
// body object takes its header byte.
int32_t LegacyFrameType(uint8_t headerFrameType) noexcept {
  return headerFrameType >= 1 && headerFrameType <= 3 ? headerFrameType : Code(flv::FrameType::Key);
}

}  // namespace

FileIndexer::FileIndexer(CFlashInputStream& stream, StreamSetup& streams, Progress progress)
    : m_stream(stream),
      m_streams(streams),
      m_progress(std::move(progress)),
      m_walker(stream, [this](uint64_t position) { ReportProgress(position); }) {}

FileIndex FileIndexer::Index() {
  CFLV_Header header;
  header.Read(m_stream);
  m_stream.Skip(FLV_UI32);  // the size of the tag before the first
  WalkedTag tag;
  while (m_walker.Next(tag)) IndexTag(tag);
  ReportProgress(Length());  // an empty file is wholly read too
  m_index.metadata = m_metadata.Values();
  m_index.damaged = m_walker.Damaged();
  return std::move(m_index);
}

uint64_t FileIndexer::Length() const noexcept {
  return m_stream.Length > 0 ? static_cast<uint64_t>(m_stream.Length) : 0;
}

void FileIndexer::IndexTag(const WalkedTag& tag) {
  switch (tag.type) {
    case flv::TagType::Audio: IndexAudioTag(tag); break;
    case flv::TagType::Video: IndexVideoTag(tag); break;
    case flv::TagType::Script: TakeScriptTag(tag.script); break;
    default: break;
  }
}

void FileIndexer::IndexAudioTag(const WalkedTag& tag) {
  flv::AudioPacket packet;
  const bool parsed = flv::ParseAudioPacket(tag.start.data(), tag.StartBytes(), tag.bodySize, packet);
  AudioValues& values = m_streams.audio;
  const bool aac = packet.soundFormat == Code(flv::SoundFormat::Aac);
  if (aac) {
    // AAC's header bits are fixed and say nothing; its configuration tells.
    values.formatTag = Code(WaveFormatTag::RawAac);
    if (!parsed) return;
    if (packet.kind == flv::PacketKind::Configuration) return TakeAacConfiguration(tag, packet);
  } else {
    const AudioValues described = SoundOf(packet);
    values.sampleRate = described.sampleRate;
    values.channels = described.channels;
    values.bitsPerSample = described.bitsPerSample;
    values.formatTag = described.formatTag;
  }

  const double t = tag.timestamp;
  const double gap = t - m_previousAudioTimestamp;
  m_previousAudioTimestamp = t;
  const uint32_t payloadSize = aac ? packet.payloadSize : tag.bodySize - 1;
  m_index.audioBytes += payloadSize;
  if (m_awaitingFirstAudioTag) {
    m_index.firstAudioTimestamp = IntegerPart(t);
    m_index.firstAudioTime = t;
    m_firstAudioTimestamp = t;
    m_awaitingFirstAudioTag = false;
  }
  AudioIndexEntry entry;
  if (values.formatTag == Code(WaveFormatTag::Mp3)) {
    // The MP3 scanner is the one reader of sound payloads during the scan.
    if (const uint8_t* body = m_walker.Body(tag)) m_mp3.Scan(body + 1, tag.bodySize - 1);
    m_mp3Time = m_mp3.TotalDuration;
    entry.Mp3Measured = 1;
  }
  entry.FileOffset = tag.offset;
  entry.PayloadSize = payloadSize;
  entry.PayloadOffset = parsed ? packet.payloadOffset : 1;
  entry.Timestamp = t - m_firstAudioTimestamp;
  entry.Gap = gap;
  entry.Mp3Time = m_mp3Time;
  m_index.audio.Append(entry);
}

// The first configuration describes the sound; a decoder takes it with every tag.
void FileIndexer::TakeAacConfiguration(const WalkedTag& tag, const flv::AudioPacket& packet) {
  if (!m_index.audioConfiguration.empty()) return;
  constexpr uint32_t kLargestConfiguration = 256;  // far beyond any AudioSpecificConfig
  const uint8_t* body = m_walker.Body(tag);
  if (!body) return;
  const uint8_t* bytes = body + packet.payloadOffset;
  const uint32_t size = std::min(packet.payloadSize, kLargestConfiguration);
  m_index.audioConfiguration.assign(bytes, bytes + size);
  flv::AacConfiguration aac;
  if (!flv::ParseAacConfiguration(bytes, size, aac)) return;
  AudioValues& values = m_streams.audio;
  values.sampleRate = aac.sampleRate;
  if (aac.channels > 0) values.channels = aac.channels;
  values.bitsPerSample = 16;
}

void FileIndexer::IndexVideoTag(const WalkedTag& tag) {
  flv::VideoPacket packet;
  const bool parsed = flv::ParseVideoPacket(tag.start.data(), tag.StartBytes(), tag.bodySize, packet);
  if (const DWORD fourCC = FourCCOf(packet.codecId)) m_streams.video.fourCC = fourCC;
  if (flv::IsAvcLike(packet.codecId)) {
    if (parsed) IndexReorderedVideoTag(tag, packet);
    return;
  }
  // Legacy video: every tag is a frame, from the first key frame on.
  const uint32_t payloadSize = tag.bodySize - 1;
  m_index.videoBytes += payloadSize;
  VideoIndexEntry entry;
  entry.FileOffset = tag.offset;
  entry.PayloadSize = payloadSize;
  entry.PayloadOffset = parsed ? packet.payloadOffset : 0;
  entry.FrameType = LegacyFrameType(packet.frameType);
  IndexVideoFrame(entry, entry.FrameType == Code(flv::FrameType::Key), tag.timestamp);
}

// Only coded frames are frames: configurations reconfigure the decoder from the next
// frame on, and ends of sequence and command frames carry no picture.
void FileIndexer::IndexReorderedVideoTag(const WalkedTag& tag, const flv::VideoPacket& packet) {
  m_index.videoReordered = true;
  switch (packet.kind) {
    case flv::PacketKind::Configuration: return TakeVideoConfiguration(tag, packet);
    case flv::PacketKind::Frame: break;
    default: return;
  }
  m_index.videoBytes += packet.payloadSize;
  VideoIndexEntry entry;
  entry.FileOffset = tag.offset;
  entry.PayloadSize = packet.payloadSize;
  entry.PayloadOffset = packet.payloadOffset;
  entry.CompositionOffset = packet.compositionOffset;
  entry.FrameType = packet.IsKeyFrame() ? Code(flv::FrameType::Key) : Code(flv::FrameType::Inter);
  IndexVideoFrame(entry, packet.IsKeyFrame(), tag.timestamp);
}

void FileIndexer::TakeVideoConfiguration(const WalkedTag& tag, const flv::VideoPacket& packet) {
  m_index.videoConfigurations.push_back({tag.offset, m_index.video.Count()});
  if (m_index.videoConfigurations.size() > 1 || packet.codecId != Code(flv::VideoCodecId::Avc)) return;
  const uint8_t* body = m_walker.Body(tag);
  flv::AvcConfiguration avc;
  if (body && flv::ParseAvcConfiguration(body + packet.payloadOffset, packet.payloadSize, avc)) {
    m_index.configuredWidth = avc.width;
    m_index.configuredHeight = avc.height;
  }
}

// The index starts at the first key frame.
void FileIndexer::IndexVideoFrame(VideoIndexEntry entry, bool key, double time) {
  const double gap = time - m_previousVideoTimestamp;
  m_previousVideoTimestamp = time;
  if (m_awaitingFirstVideoTag) {
    m_index.firstVideoTimestamp = IntegerPart(time);
    m_awaitingFirstVideoTag = false;
  }
  if (m_index.video.Empty() && !key) return;
  if (m_index.video.Empty()) {
    m_firstIndexedVideoTimestamp = time;
    m_index.firstVideoTime = time;
  }
  entry.Timestamp = time - m_firstIndexedVideoTimestamp;
  entry.Gap = gap;
  m_index.video.Append(entry);
}

// Every script tag counts, whatever its name; for each key the last value met wins.
void FileIndexer::TakeScriptTag(const CFLV_TemplateData& tag) {
  const auto& script = static_cast<const CFLV_ScriptData&>(*tag.GetBody());
  for (const ScriptDataPair& item : script.Items) {
    double value = 0.0;
    switch (m_metadata.Remember(item, value)) {
      case MetadataKey::Width:
        if (value > 0) m_streams.video.width = IntegerPart(value);
        break;
      case MetadataKey::Height:
        if (value > 0) m_streams.video.height = IntegerPart(value);
        break;
      case MetadataKey::AudioDataRate: m_streams.audio.bitRate = IntegerPart(value * 1000.0); break;  // kbit/s
      default: break;
    }
  }
}

// At most one event per whole percent, rising; none reports 0. An empty file is wholly read.
void FileIndexer::ReportProgress(uint64_t position) {
  if (position < m_quietBelow) return;
  const uint64_t length = Length();
  const double done =
      length > 0 ? std::floor(static_cast<double>(position) * 100.0 / static_cast<double>(length)) : 100.0;
  const int32_t percent = static_cast<int32_t>(std::clamp(done, 0.0, 100.0));
  if (percent <= m_lastPercent) return;
  m_lastPercent = percent;
  // Short by a byte of where the next percent starts, so that rounding cannot skip it.
  const uint64_t next = length / 100 * static_cast<uint64_t>(percent + 1) +
                        length % 100 * static_cast<uint64_t>(percent + 1) / 100;
  m_quietBelow = next > 0 ? next - 1 : 0;
  if (m_progress && m_progress(percent)) ThrowError(ComponentError::OpenCancelled);
}

}  // namespace telo::component

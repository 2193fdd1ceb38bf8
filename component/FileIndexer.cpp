#include "component/FileIndexer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "component/ComponentFailure.h"
#include "component/FourCC.h"
#include "component/SafeMath.h"
#include "format/CFLV_AudioData.h"
#include "format/CFLV_Header.h"
#include "format/CFLV_ScriptData.h"
#include "format/CFLV_VideoData.h"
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

int32_t FormatTagOf(int32_t soundFormat) noexcept {
  switch (static_cast<flv::SoundFormat>(soundFormat)) {
    case flv::SoundFormat::PcmPlatformEndian:
    case flv::SoundFormat::PcmLittleEndian: return Code(WaveFormatTag::Pcm);  // what wave PCM is
    case flv::SoundFormat::Adpcm: return Code(WaveFormatTag::Adpcm);
    case flv::SoundFormat::Mp3: return Code(WaveFormatTag::Mp3);
    default: return soundFormat;
  }
}

// The FourCC of a video codec id; 0 for ids that name none of ours.
DWORD FourCCOf(int32_t codecId) noexcept {
  switch (static_cast<flv::VideoCodecId>(codecId)) {
    case flv::VideoCodecId::SorensonH263:
    case flv::VideoCodecId::ScreenVideo:
    case flv::VideoCodecId::ScreenVideo2: return kFourCCS263;
    case flv::VideoCodecId::Vp6:
    case flv::VideoCodecId::Vp6Alpha: return kFourCCVP6F;
    default: return 0;
  }
}

}  // namespace

FileIndexer::FileIndexer(CFlashInputStream& stream, StreamSetup& streams, Progress progress)
    : m_stream(stream), m_streams(streams), m_progress(std::move(progress)) {}

FileIndex FileIndexer::Index() {
  CFLV_Header header;
  header.Read(m_stream);
  m_stream.Skip(FLV_UI32);  // the size of the tag before the first
  bool more = true;
  while (more) {
    const uint64_t offset = static_cast<uint64_t>(m_stream.Position);
    CFLV_TemplateData tag;
    more = tag.Read(m_stream);
    if (more) {
      // A tag of an unknown type reads without a body and is passed over.
      if (tag.GetBody()) IndexTag(tag, offset);
      uint32_t previousTagSize = 0;
      more = m_stream.ReadField(previousTagSize, FLV_UI32, 0);
    }
    ReportProgress();
  }
  m_index.metadata = m_metadata.Values();
  return std::move(m_index);
}

void FileIndexer::IndexTag(const CFLV_TemplateData& tag, uint64_t offset) {
  switch (static_cast<flv::TagType>(tag.GetType())) {
    case flv::TagType::Audio: IndexAudioTag(tag, offset); break;
    case flv::TagType::Video: IndexVideoTag(tag, offset); break;
    case flv::TagType::Script: TakeScriptTag(tag); break;
    default: break;
  }
}

void FileIndexer::IndexAudioTag(const CFLV_TemplateData& tag, uint64_t offset) {
  const auto& audio = static_cast<const CFLV_AudioData&>(*tag.GetBody());
  AudioValues& values = m_streams.audio;
  values.sampleRate = SampleRateOf(audio.SoundRate);
  values.channels = audio.SoundType ? 2 : 1;
  values.bitsPerSample = audio.SoundSize ? 16 : 8;
  values.formatTag = FormatTagOf(audio.SoundFormat);

  const double t = tag.Timestamp;
  const double gap = t - m_previousAudioTimestamp;
  m_previousAudioTimestamp = t;
  m_index.audioBytes += audio.PayloadLength();
  if (m_awaitingFirstAudioTag) {
    m_index.firstAudioTimestamp = IntegerPart(t);
    m_firstAudioTimestamp = t;
    m_awaitingFirstAudioTag = false;
  }
  if (values.formatTag == Code(WaveFormatTag::Mp3)) {
    m_mp3.Scan(audio.Payload(), static_cast<size_t>(audio.PayloadLength()));
    m_currentMp3Time = m_mp3.TotalDuration;
    m_mp3Gap = m_currentMp3Time - m_previousMp3Time;
    m_previousMp3Time = m_currentMp3Time;
  }
  TagIndexEntry entry;
  entry.FileOffset = offset;
  entry.PayloadSize = static_cast<uint32_t>(audio.PayloadLength());
  entry.Timestamp = t - m_firstAudioTimestamp;
  entry.Gap = gap;
  entry.Mp3Time = m_currentMp3Time;
  entry.Mp3Gap = m_mp3Gap;
  m_index.audio.Append(entry);
}

// The index starts at the first key frame; every video tag counts towards the bytes.
void FileIndexer::IndexVideoTag(const CFLV_TemplateData& tag, uint64_t offset) {
  const auto& video = static_cast<const CFLV_VideoData&>(*tag.GetBody());
  const double t = tag.Timestamp;
  const double gap = t - m_previousVideoTimestamp;
  m_previousVideoTimestamp = t;
  m_index.videoBytes += video.PayloadLength();
  if (m_awaitingFirstVideoTag) {
    m_index.firstVideoTimestamp = IntegerPart(t);
    m_awaitingFirstVideoTag = false;
  }
  if (!m_index.video.Empty() || video.FrameType == Code(flv::FrameType::Key)) {
    if (m_index.video.Empty()) m_firstIndexedVideoTimestamp = t;
    TagIndexEntry entry;
    entry.FileOffset = offset;
    entry.PayloadSize = static_cast<uint32_t>(video.PayloadLength());
    entry.FrameType = video.FrameType;
    entry.Timestamp = t - m_firstIndexedVideoTimestamp;
    entry.Gap = gap;
    m_index.video.Append(entry);
  }
  if (const DWORD fourCC = FourCCOf(video.CodecId)) m_streams.video.fourCC = fourCC;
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
      case MetadataKey::AudioDataRate: m_streams.audio.bitRate = IntegerPart(value); break;
      default: break;
    }
  }
}

// At most one event per whole percent; none reports 0. An empty file is wholly read.
void FileIndexer::ReportProgress() {
  const int64_t length = m_stream.Length;
  const double done = length > 0 ? std::floor(static_cast<double>(m_stream.Position) * 100.0 / length) : 100.0;
  const int32_t percent = static_cast<int32_t>(std::clamp(done, 0.0, 100.0));
  if (percent == m_lastPercent) return;
  m_lastPercent = percent;
  if (m_progress && m_progress(percent)) ThrowError(ComponentError::OpenCancelled);
}

}  // namespace telo::component

// Opening a file: one pass over its tags builds the indexes, then the streams' lengths
// and rates are derived and the decoders set up.
#include <algorithm>
#include <cmath>

#include "component/CFLVFile3.h"
#include "component/ComponentErrors.h"
#include "component/ComponentLock.h"
#include "component/FourCC.h"
#include "media/MediaClass.h"
#include "component/SafeMath.h"
#include "format/CFLV_AudioData.h"
#include "format/CFLV_Header.h"
#include "format/CFLV_ScriptData.h"
#include "format/CFLV_VideoData.h"

namespace telo::component {

namespace {

constexpr int32_t kAudioTag = 8;
constexpr int32_t kVideoTag = 9;
constexpr int32_t kScriptTag = 18;
constexpr int32_t kKeyFrame = 1;
constexpr int32_t kWaveFormatMp3 = 85;
constexpr double kDefaultFrameRate = 25.0;
constexpr LONG kBareWaveHeader = 18;

int32_t SampleRateOf(int32_t soundRate) {
  switch (soundRate) {
    case 0: return 5500;
    case 1: return 11025;
    case 2: return 22050;
    default: return 44100;
  }
}

int32_t FormatTagOf(int32_t soundFormat) {
  switch (soundFormat) {
    case 0: return 1;  // PCM
    case 3: return 1;  // little-endian PCM: what wave PCM is
    case 1: return 2;  // ADPCM
    case 2: return kWaveFormatMp3;
    default: return soundFormat;
  }
}

}  // namespace

// Values of one scan. Times are tag timestamps in ms.
struct CFLVFile3::ScanState {
  MetadataKeys metadata;
  double previousAudioTimestamp = 0.0;
  double previousVideoTimestamp = 0.0;
  double firstAudioTimestamp = 0.0;
  double firstIndexedVideoTimestamp = 0.0;
  double previousMp3Time = 0.0;
  double currentMp3Time = 0.0;
  double mp3Gap = 0.0;
  int32_t lastPercent = 0;
};

HRESULT CFLVFile3::OpenFile(BSTR fileName) {
  const ComponentLock lock(m_mutex.get());
  try {
    OpenAndIndex(fileName);
    return S_OK;
  } catch (...) {
    return Report(ErrorOf(CurrentExceptionToHResult(), ComponentError::FileFormat));
  }
}

void CFLVFile3::OpenAndIndex(BSTR fileName) {
  Self()->CloseFile();
  m_inputStream = std::make_unique<CFlashInputStream>();
  // A file that cannot be opened yields no tags and fails below.
  m_inputStream->OpenRead(fileName);
  CFLV_Header header;
  header.Read(*m_inputStream);
  m_inputStream->Skip(FLV_UI32);  // the size of the tag before the first

  ScanState scan;
  ScanTags(scan);
  ApplyMetadata(scan.metadata.Values());
  if (!m_audioIndex.Empty()) PostProcessAudio();
  if (!m_videoIndex.Empty()) PostProcessVideo(scan.metadata.Values());
  if (m_videoTracksCount != 0) m_videoTrack = 0;
  if (m_audioTracksCount != 0) m_audioTrack = 0;
  if (m_videoTracksCount == 0 && m_audioTracksCount == 0) ThrowError(ComponentError::FileFormat);
  m_status = 1;
}

// Ends quietly at the first tag that does not read whole: a damaged file opens with the
// tags before the damage.
void CFLVFile3::ScanTags(ScanState& scan) {
  bool more = true;
  while (more) {
    const uint64_t offset = static_cast<uint64_t>(m_inputStream->Position);
    CFLV_TemplateData tag;
    more = tag.Read(*m_inputStream);
    if (more) {
      // A tag of an unknown type reads without a body and is passed over.
      if (tag.GetBody()) {
        switch (tag.GetType()) {
          case kAudioTag: IndexAudioTag(tag, offset, scan); break;
          case kVideoTag: IndexVideoTag(tag, offset, scan); break;
          case kScriptTag: TakeScriptTag(tag, scan); break;
          default: break;
        }
      }
      uint32_t previousTagSize = 0;
      more = m_inputStream->ReadField(previousTagSize, FLV_UI32, 0);
    }
    ReportProgress(scan);
  }
}

void CFLVFile3::IndexAudioTag(const CFLV_TemplateData& tag, uint64_t offset, ScanState& scan) {
  const auto& audio = dynamic_cast<const CFLV_AudioData&>(*tag.GetBody());
  m_sampleRate = SampleRateOf(audio.SoundRate);
  m_channels = audio.SoundType ? 2 : 1;
  m_bitsPerSample = audio.SoundSize ? 16 : 8;
  m_audioFormatTag = FormatTagOf(audio.SoundFormat);

  const double t = tag.Timestamp;
  const double gap = t - scan.previousAudioTimestamp;
  scan.previousAudioTimestamp = t;
  m_audioBytes += audio.PayloadLength();
  if (m_awaitingFirstAudioTag) {
    m_firstAudioTimestamp = IntegerPart(t);
    scan.firstAudioTimestamp = t;
    m_awaitingFirstAudioTag = false;
  }
  if (m_audioFormatTag == kWaveFormatMp3) {
    m_mp3Parser.Scan(audio.Payload(), static_cast<size_t>(audio.PayloadLength()));
    scan.currentMp3Time = m_mp3Parser.TotalDuration;
    scan.mp3Gap = scan.currentMp3Time - scan.previousMp3Time;
    scan.previousMp3Time = scan.currentMp3Time;
  }
  TagIndexEntry entry;
  entry.FileOffset = offset;
  entry.PayloadSize = static_cast<uint32_t>(audio.PayloadLength());
  entry.Timestamp = t - scan.firstAudioTimestamp;
  entry.Gap = gap;
  entry.Mp3Time = scan.currentMp3Time;
  entry.Mp3Gap = scan.mp3Gap;
  m_audioIndex.Append(entry);
}

// The index starts at the first key frame; every video tag counts towards the bytes.
void CFLVFile3::IndexVideoTag(const CFLV_TemplateData& tag, uint64_t offset, ScanState& scan) {
  const auto& video = dynamic_cast<const CFLV_VideoData&>(*tag.GetBody());
  const double t = tag.Timestamp;
  const double gap = t - scan.previousVideoTimestamp;
  scan.previousVideoTimestamp = t;
  m_videoBytes += video.PayloadLength();
  if (m_awaitingFirstVideoTag) {
    m_firstVideoTimestamp = IntegerPart(t);
    m_awaitingFirstVideoTag = false;
  }
  if (!m_videoIndex.Empty() || video.FrameType == kKeyFrame) {
    if (m_videoIndex.Empty()) scan.firstIndexedVideoTimestamp = t;
    TagIndexEntry entry;
    entry.FileOffset = offset;
    entry.PayloadSize = static_cast<uint32_t>(video.PayloadLength());
    entry.FrameType = video.FrameType;
    entry.Timestamp = t - scan.firstIndexedVideoTimestamp;
    entry.Gap = gap;
    m_videoIndex.Append(entry);
  }
  switch (video.CodecId) {
    case 2:
    case 3:
    case 6: m_videoFourCC = kFourCCS263; break;
    case 4:
    case 5: m_videoFourCC = kFourCCVP6F; break;
    default: break;
  }
}

// Every script tag counts, whatever its name; for each key the last value met wins.
void CFLVFile3::TakeScriptTag(const CFLV_TemplateData& tag, ScanState& scan) {
  const auto& script = dynamic_cast<const CFLV_ScriptData&>(*tag.GetBody());
  for (const ScriptDataPair& item : script.Items) {
    double value = 0.0;
    switch (scan.metadata.Remember(item, value)) {
      case MetadataKey::Width:
        if (value > 0) m_width = IntegerPart(value);
        break;
      case MetadataKey::Height:
        if (value > 0) m_height = IntegerPart(value);
        break;
      case MetadataKey::AudioDataRate: m_audioBitrate = IntegerPart(value); break;
      default: break;
    }
  }
}

// At most one event per whole percent; none reports 0. An empty file is wholly read.
void CFLVFile3::ReportProgress(ScanState& scan) {
  const int64_t length = m_inputStream->Length;
  const double done = length > 0 ? std::floor(static_cast<double>(m_inputStream->Position) * 100.0 / length) : 100.0;
  const int32_t percent = static_cast<int32_t>(std::clamp(done, 0.0, 100.0));
  if (percent == scan.lastPercent) return;
  SHORT cancel = 0;
  m_connectionPoints.FireProcessVideoFile(0, percent, &cancel);
  scan.lastPercent = percent;
  if (cancel != 0) ThrowError(ComponentError::OpenCancelled);
}

// What the metadata says; the streams found in the file overwrite durations and rates.
void CFLVFile3::ApplyMetadata(const MetadataValues& values) {
  if (values.duration > 1) m_audioDuration = m_videoDuration = values.duration * 1000.0;
  // A time in ms already, unlike "duration".
  if (values.lastKeyFrameTimestamp > 1) m_audioDuration = m_videoDuration = values.lastKeyFrameTimestamp;
  if (values.width > 1) m_width = IntegerPart(values.width);
  if (values.height > 1) m_height = IntegerPart(values.height);
  if (values.videoDataRate > 1) m_videoBitrate = IntegerPart(values.videoDataRate);
  if (values.frameRate > 1) m_frameRate = values.frameRate;
  if (values.audioDataRate > 1) m_audioBitrate = IntegerPart(values.audioDataRate);
  if (values.audioDelay != 0) m_audioDelay = values.audioDelay * 1000.0;
}

// Entry 0's gap is the distance to entry 1; the others keep the distance from their
// predecessor.
void CFLVFile3::CompleteGaps(TagIndex& index) {
  index.At(0).Gap = index.At(1).Timestamp - index.At(0).Timestamp;
}

void CFLVFile3::PostProcessAudio() {
  m_audioTracksCount = 1;
  const TagIndexEntry& last = m_audioIndex.Last();
  // Tag timestamps that end well short of the MP3 sound they carry are wrong.
  const bool mp3Timing = last.Timestamp + 80.0 * last.Gap < last.Mp3Time;
  if (mp3Timing) CorrectAudioByMp3Timing();
  if (m_audioIndex.Count() < 2) ThrowError(ComponentError::FileFormat);
  CompleteGaps(m_audioIndex);
  // A stream lasts to the end of its last tag; the MP3 time line ends there already.
  if (!mp3Timing) m_audioDuration = m_audioIndex.Last().Timestamp + m_audioIndex.Last().Gap;
  m_audioBitrate = IntegerPart(Quotient(static_cast<double>(m_audioBytes) * 1000.0 * 8.0, m_audioDuration));
  SetUpAudioDecoding();
}

// Each tag starts where the MP3 sound before it ends.
void CFLVFile3::CorrectAudioByMp3Timing() {
  m_mp3AudioDuration = m_audioDuration = m_audioIndex.Last().Mp3Time;
  for (size_t i = 0; i < m_audioIndex.Count(); ++i) {
    TagIndexEntry& entry = m_audioIndex.At(static_cast<int64_t>(i));
    entry.Timestamp = entry.Mp3Time - entry.Mp3Gap;
    entry.Gap = i == 0 ? entry.Mp3Gap : entry.Timestamp - m_audioIndex.At(static_cast<int64_t>(i) - 1).Timestamp;
  }
}

void CFLVFile3::PostProcessVideo(const MetadataValues& values) {
  m_videoTracksCount = 1;
  if (m_width == 0) m_width = 320;
  if (m_height == 0) m_height = 240;
  const int64_t n = static_cast<int64_t>(m_videoIndex.Count());
  m_videoFrameCount = static_cast<int32_t>(std::min<int64_t>(n, INT32_MAX));
  const TagIndexEntry& last = m_videoIndex.Last();
  if (last.Timestamp + 10.0 * last.Gap < m_mp3AudioDuration) m_adjustedVideoDuration = m_mp3AudioDuration;
  if (n < 2) ThrowError(ComponentError::FileFormat);

  double duration = m_adjustedVideoDuration;
  bool spread = duration != 0.0;
  if (!spread) {
    CompleteGaps(m_videoIndex);
    duration = m_videoIndex.Last().Timestamp + m_videoIndex.Last().Gap;
    // Frames that all carry one timestamp play at the stated rate, else at 25 fps.
    if (!(duration > 0.0)) {
      duration = static_cast<double>(n) * 1000.0 / (values.frameRate > 0 ? values.frameRate : kDefaultFrameRate);
      spread = true;
    }
  }
  if (spread) SpreadVideoEvenly(duration);
  m_videoDuration = duration;
  m_frameRate = n * 1000.0 / m_videoDuration;
  m_videoBitrate = IntegerPart(static_cast<double>(m_videoBytes) / m_videoDuration * 8.0 * 1000.0);

  const int32_t result = SetUpVideoDecoding();
  if (result != 0) ThrowError(static_cast<ComponentError>(result));
}

void CFLVFile3::SpreadVideoEvenly(double duration) {
  const size_t n = m_videoIndex.Count();
  for (size_t i = 0; i < n; ++i)
    m_videoIndex.At(static_cast<int64_t>(i)).Timestamp = duration / static_cast<double>(n) * static_cast<double>(i);
  for (size_t i = 1; i < n; ++i) {
    TagIndexEntry& entry = m_videoIndex.At(static_cast<int64_t>(i));
    entry.Gap = entry.Timestamp - m_videoIndex.At(static_cast<int64_t>(i) - 1).Timestamp;
  }
  CompleteGaps(m_videoIndex);
}

// 0 when the codec decodes; 15 when it offers no format to fill; 5 for any other failure.
int32_t CFLVFile3::SetUpVideoDecoding() noexcept {
  m_videoFormat.reset();
  LONG state = 0;
  if (m_videoCodec && SUCCEEDED(m_videoCodec->get_State(&state))) {
    if (state == VideoCodecState_Decoding) m_videoCodec->StopDecoding();
    if (state == VideoCodecState_Encoding) m_videoCodec->StopEncoding();
  }
  if (!m_videoCodec) return static_cast<int32_t>(ComponentError::VideoFormatUnsupported);
  m_videoCodec->put_CodecKind(IsVp6(m_videoFourCC) ? CodecKind_Vp6 : CodecKind_H263);
  ComPtr<IUnknown> format;
  if (m_videoCodec->get_Format(format.put()) != S_OK || !format || format.QueryTo(m_videoFormat) != S_OK ||
      !m_videoFormat)
    return static_cast<int32_t>(ComponentError::VideoCodecNotInstalled);
  try {
    ConfigureVideoCodec();
  } catch (...) {
    return static_cast<int32_t>(ComponentError::VideoFormatUnsupported);
  }
  return m_videoCodec->StartDecoding() == S_OK ? 0 : static_cast<int32_t>(ComponentError::VideoFormatUnsupported);
}

void CFLVFile3::ConfigureVideoCodec() {
  ThrowIfFailed(m_videoFormat->put_FourCC(static_cast<LONG>(m_videoFourCC)));
  ThrowIfFailed(m_videoFormat->put_Width(m_width));
  ThrowIfFailed(m_videoFormat->put_Height(m_height));
  ThrowIfFailed(m_videoFormat->put_FrameRate(m_frameRate));
  ThrowIfFailed(m_videoFormat->put_AltWidth(m_width));
  ThrowIfFailed(m_videoFormat->put_AltHeight(m_height));
  ThrowIfFailed(m_videoFormat->put_BitRate(m_videoBitrate));
  ThrowIfFailed(m_videoCodec->put_Format(m_videoFormat.get()));
}

// Afterwards the audio members describe the decoded PCM; m_audioFormatTag still names
// the file's sound. Raises when the format object cannot be described.
void CFLVFile3::SetUpAudioDecoding() {
  m_audioFormat.reset();
  MediaClass(CLSID_AudioFormat).Create(m_audioFormat);
  const PcmDescription input{m_sampleRate, m_channels, m_bitsPerSample, m_channelMask};
  ConfigureAudioDecoder(input);
  if (ProbeDecodedAudio()) ConfigureAudioDecoder(input);
  m_audioReadIndex = 0;
  m_audioCurrentTime = 0.0;
  DescribeAudioFormat();
}

// Failures pass: a stream the decoder does not take delivers no sound but still opens.
void CFLVFile3::ConfigureAudioDecoder(const PcmDescription& input) noexcept {
  if (!m_audioCodec) return;
  if (SUCCEEDED(m_audioCodec->SetInputFormat(input.sampleRate, input.channels, input.bitsPerSample,
                                             AudioInput_HeaderInFront)))
    m_audioCodec->put_Mode(AudioMode_Decoding);
}

// Decodes from the first tag until a chunk carries samples, and takes the PCM format the
// decoder reports. Returns whether anything was decoded.
bool CFLVFile3::ProbeDecodedAudio() noexcept {
  bool decodedAny = false;
  try {
    for (;;) {
      ComPtr<IAudioData> chunk;
      if (FAILED(DecodeNextAudioTag(chunk)) || !chunk) return decodedAny;
      decodedAny = true;
      LONG size = 0;
      if (SUCCEEDED(chunk->get_DataSize(&size)) && size > kBareWaveHeader) break;
    }
    ComPtr<IAudioOutputFormat> output;
    if (!m_audioCodec || FAILED(m_audioCodec->get_OutputFormat(output.put())) || !output) return decodedAny;
    LONG channels = m_channels, rate = m_sampleRate, bits = m_bitsPerSample, dataRate = m_audioBitrate;
    output->get_Channels(&channels);
    output->get_SampleRate(&rate);
    output->get_BitsPerSample(&bits);
    output->get_DataRate(&dataRate);
    m_channels = channels;
    m_sampleRate = rate;
    m_bitsPerSample = bits;
    m_audioBitrate = dataRate;
  } catch (...) {
    // A failing probe leaves the file's own description.
  }
  return decodedAny;
}

void CFLVFile3::DescribeAudioFormat() {
  if (!m_audioFormat) ThrowHResult(E_POINTER);
  ThrowIfFailed(m_audioFormat->put_FormatTag(m_audioFormatTag));
  ThrowIfFailed(m_audioFormat->put_SampleRate(m_sampleRate));
  ThrowIfFailed(m_audioFormat->put_BitRate(m_audioBitrate));
  ThrowIfFailed(m_audioFormat->put_Channels(m_channels));
  ThrowIfFailed(m_audioFormat->put_BitsPerSample(m_bitsPerSample));
  ThrowIfFailed(m_audioFormat->put_Option(1));
  ThrowIfFailed(m_audioFormat->put_ChannelMask(m_channelMask));
}

}  // namespace telo::component

// Reading and seeking: decoded frames and sound from the indexed tags.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "component/CFLVFile3.h"
#include "component/ComponentErrors.h"
#include "component/ComponentLock.h"
#include "component/FourCC.h"
#include "media/MediaClass.h"
#include "component/SafeMath.h"
#include "format/CFLV_AudioData.h"
#include "format/CFLV_VideoData.h"

namespace telo::component {

namespace {

constexpr int32_t kAudioTag = 8;
constexpr int32_t kVideoTag = 9;
constexpr int32_t kKeyFrame = 1;
constexpr int32_t kVp6AlphaCodec = 5;
constexpr size_t kVp6AdjustmentBytes = 1;  // VP6: the byte of size adjustments before the frame
constexpr size_t kVp6AlphaBytes = 4;       // VP6 with alpha: the alpha offset and that byte
constexpr int kEmptyChunkLimit = 250;
constexpr size_t kPendingSlack = 4096;
// Skipping takes the sound in pieces of this many samples rather than in one buffer.
constexpr LONG kSkipPieceSamples = 1 << 16;
constexpr VARIANT_BOOL kDiscontinuity = -1;

// Bytes of the wave format header leading a decoded chunk: 18 plus its extra size.
size_t WaveHeaderLength(const BYTE* buffer, size_t size) noexcept {
  if (size < PcmFormat::kBasicSize) return size;
  return PcmFormat::kBasicSize + (static_cast<size_t>(buffer[16]) | static_cast<size_t>(buffer[17]) << 8);
}

}  // namespace

bool CFLVFile3::ReadTagAt(uint64_t offset, CFLV_TemplateData& tag) {
  if (!m_inputStream || offset > static_cast<uint64_t>(INT64_MAX)) return false;
  m_inputStream->Seek(static_cast<int64_t>(offset));
  return tag.Read(*m_inputStream);
}

double CFLVFile3::FrameRateOrDefault() const noexcept {
  return m_frameRate > 0.0 && std::isfinite(m_frameRate) ? m_frameRate : 25.0;
}

// How long entry `index` lasts: to the next entry, or one frame at the frame rate.
double CFLVFile3::VideoFrameDuration(int64_t index) const {
  if (index + 1 < static_cast<int64_t>(m_videoIndex.Count())) {
    const double gap = m_videoIndex.At(index + 1).Gap;
    if (gap != 0.0) return gap;
  }
  return 1000.0 / FrameRateOrDefault();
}

HRESULT CFLVFile3::ReadVideo(IUnknown** pVideo) {
  if (!pVideo) return E_POINTER;
  *pVideo = nullptr;
  const ComponentLock lock(m_mutex.get());
  try {
    ReadNextVideoFrame(pVideo);
  } catch (...) {
    // Only a failing index lookup gets here; the frame is not delivered.
  }
  return S_OK;
}

void CFLVFile3::ReadNextVideoFrame(IUnknown** pVideo) {
  if (m_videoReadIndex >= static_cast<int64_t>(m_videoIndex.Count()) || m_videoTracksCount < 1) return;
  const TagIndexEntry entry = m_videoIndex.At(m_videoReadIndex);
  CFLV_TemplateData tag;
  ReadTagAt(entry.FileOffset, tag);
  m_videoCurrentTime = entry.Timestamp;
  const double duration = VideoFrameDuration(m_videoReadIndex);
  ComPtr<IMediaData> frame;
  if (tag.GetType() == kVideoTag && tag.GetBody()) {
    try {
      frame = DecodeVideoTag(tag);
      if (frame) {
        ThrowIfFailed(frame->put_TimeStamp(m_videoCurrentTime));
        ThrowIfFailed(frame->put_Duration(duration));
        ThrowIfFailed(frame->put_Discontinuity(m_videoDiscontinuity));
      }
    } catch (...) {
      frame.reset();  // a frame that does not decode is passed over; time goes on
    }
  }
  *pVideo = frame.detach();
  m_videoReadIndex += 1;
  m_videoDiscontinuity = 0;
  m_videoCurrentTime += duration;
}

// The decoded picture, or null when the codec wants more frames first. Raises on failure.
ComPtr<IMediaData> CFLVFile3::DecodeVideoTag(const CFLV_TemplateData& tag) {
  const auto& video = dynamic_cast<const CFLV_VideoData&>(*tag.GetBody());
  size_t skip = 0;
  if (video.CodecId == kVp6AlphaCodec)
    skip = kVp6AlphaBytes;
  else if (m_videoFourCC == kFourCCVP6F)
    skip = kVp6AdjustmentBytes;
  const size_t length = static_cast<size_t>(video.PayloadLength());
  if (length < skip) ThrowHResult(E_FAIL);  // too short to hold a frame
  const size_t frameBytes = length - skip;

  auto frame = MediaClass(CLSID_CompressedVideoFrame).Make<ICompressedVideoFrame>();
  ThrowIfFailed(frame->AllocateBuffer(static_cast<LONG>(frameBytes)));
  ThrowIfFailed(frame->put_DataSize(static_cast<LONG>(frameBytes)));
  BYTE* buffer = nullptr;
  ThrowIfFailed(frame->get_Buffer(&buffer));
  if (frameBytes > 0) {
    if (!buffer) ThrowHResult(E_OUTOFMEMORY);
    std::memcpy(buffer, video.Payload() + skip, frameBytes);
  }
  ThrowIfFailed(frame->put_FourCC(static_cast<LONG>(m_videoFourCC)));

  if (!m_videoCodec) ThrowHResult(E_POINTER);
  const HRESULT pushed = m_videoCodec->PushFrame(0, frame.get());
  ThrowIfFailed(pushed);
  if (pushed != S_OK) return {};
  ComPtr<IUnknown> decoded;
  ThrowIfFailed(m_videoCodec->PopFrame(decoded.put()));
  ComPtr<IMediaData> media;
  ThrowIfFailed(decoded.QueryTo(media));
  return media;
}

HRESULT CFLVFile3::ReadAudio(double Duration, IUnknown** pAudio) {
  if (!pAudio) return E_POINTER;
  *pAudio = nullptr;
  const ComponentLock lock(m_mutex.get());
  if (!(Duration >= 0.0)) return S_OK;  // a negative time asks for nothing
  return Self()->ReadAudioSamples(SamplesFor(Duration), pAudio);
}

// An even number of samples, rounded from the duration at the sound's rate.
LONG CFLVFile3::SamplesFor(double duration) const noexcept {
  const LONG n = IntegerPart(m_sampleRate * duration / 1000.0 + 0.5);
  return n / 2 * 2;
}

HRESULT CFLVFile3::ReadAudioSamples(LONG nSamples, IUnknown** pAudio) {
  if (!pAudio) return E_POINTER;
  *pAudio = nullptr;
  if (m_status != 1 || nSamples < 0) return S_OK;
  try {
    ComPtr<IAudioData> delivered;
    if (nSamples == 0) {
      DecodeNextAudioTag(delivered);
      if (delivered) ThrowIfFailed(delivered->put_Discontinuity(m_audioDiscontinuity));
    } else {
      ReadAudioSamplesInto(nSamples, delivered);
    }
    *pAudio = delivered.detach();
  } catch (...) {
    m_audioDiscontinuity = 0;
    return Report(ComponentError::Memory);
  }
  m_audioDiscontinuity = 0;
  return S_OK;
}

// Bytes of one sample on every channel; a format without a size counts as 16-bit stereo.
size_t CFLVFile3::SampleFrameBytes() const noexcept {
  const int32_t bits = m_bitsPerSample < 8 ? 16 : m_bitsPerSample;
  const int32_t channels = m_channels < 1 ? 2 : m_channels;
  return static_cast<size_t>(bits / 8) * static_cast<size_t>(channels);
}

size_t CFLVFile3::BuildPcmFormat(PcmFormat::Header& header) const {
  return PcmFormat::Build({m_sampleRate, m_channels, m_bitsPerSample, m_channelMask}, header);
}

void CFLVFile3::ReadAudioSamplesInto(LONG nSamples, ComPtr<IAudioData>& delivered) {
  PcmFormat::Header header;
  const size_t headerLength = BuildPcmFormat(header);
  const size_t frameBytes = SampleFrameBytes();
  const uint64_t want = static_cast<uint64_t>(nSamples) * frameBytes;
  // Media buffer sizes are 32-bit whatever the platform's long is.
  constexpr uint64_t kLargestBuffer = static_cast<uint64_t>(std::numeric_limits<LONG>::max());
  if (want > kLargestBuffer - headerLength) ThrowHResult(E_OUTOFMEMORY);

  auto audio = MediaClass(CLSID_AudioData).Make<IAudioData>();
  const LONG total = static_cast<LONG>(headerLength + want);
  ThrowIfFailed(audio->AllocateBuffer(total));
  ThrowIfFailed(audio->put_DataSize(total));
  BYTE* buffer = nullptr;
  ThrowIfFailed(audio->get_Buffer(&buffer));
  if (!buffer) ThrowHResult(E_OUTOFMEMORY);
  std::memcpy(buffer, header.data(), headerLength);

  BYTE* pcm = buffer + headerLength;
  size_t filled = TakePendingBytes(pcm, static_cast<size_t>(want));
  filled += TakeDecodedBytes(pcm + filled, static_cast<size_t>(want) - filled);

  const size_t samples = filled / frameBytes;
  const double duration = Quotient(static_cast<double>(samples) * 1000.0, m_sampleRate);
  ThrowIfFailed(audio->put_TimeStamp(m_audioCurrentTime));
  ThrowIfFailed(audio->put_Duration(duration));
  m_audioCurrentTime += duration;
  ThrowIfFailed(audio->put_DataSize(static_cast<LONG>(samples * frameBytes + headerLength)));
  ThrowIfFailed(audio->put_Discontinuity(m_audioDiscontinuity));
  if (duration > 0.0) delivered = std::move(audio);
}

size_t CFLVFile3::TakePendingBytes(BYTE* out, size_t want) noexcept {
  const size_t pending = static_cast<size_t>(m_pendingBytes);
  const size_t taken = std::min(want, pending);
  if (taken == 0) return 0;
  std::memcpy(out, m_pendingSamples.get(), taken);
  std::memmove(m_pendingSamples.get(), m_pendingSamples.get() + taken, pending - taken);
  m_pendingBytes = static_cast<int32_t>(pending - taken);
  return taken;
}

// Decodes tags until `want` bytes are copied, the stream ends or fails, or too many chunks
// in a row carry nothing. What the last chunk has beyond `want` is held back.
size_t CFLVFile3::TakeDecodedBytes(BYTE* out, size_t want) {
  size_t got = 0;
  int emptyChunks = 0;
  while (got < want && emptyChunks < kEmptyChunkLimit) {
    ComPtr<IAudioData> chunk;
    if (FAILED(DecodeNextAudioTag(chunk)) || !chunk) break;
    BYTE* bytes = nullptr;
    LONG size = 0;
    if (FAILED(chunk->get_Buffer(&bytes)) || FAILED(chunk->get_DataSize(&size))) break;
    const size_t length = bytes && size > 0 ? static_cast<size_t>(size) : 0;
    const size_t headerLength = WaveHeaderLength(bytes, length);
    const size_t avail = length > headerLength ? length - headerLength : 0;
    if (avail == 0) {
      ++emptyChunks;
      continue;
    }
    emptyChunks = 0;
    const size_t copied = std::min(avail, want - got);
    std::memcpy(out + got, bytes + headerLength, copied);
    got += copied;
    if (avail > copied) HoldBack(bytes + headerLength + copied, avail - copied);
  }
  return got;
}

// The buffer grows to the largest remainder plus some slack and is reused.
void CFLVFile3::HoldBack(const BYTE* bytes, size_t count) {
  if (!m_pendingSamples.get() || static_cast<size_t>(m_pendingCapacity) < count) {
    m_pendingSamples.reset();
    m_pendingCapacity = 0;
    if (count > static_cast<size_t>(INT32_MAX) - kPendingSlack || !m_pendingSamples.Allocate(count + kPendingSlack))
      ThrowHResult(E_OUTOFMEMORY);
    m_pendingCapacity = static_cast<int32_t>(count + kPendingSlack);
  }
  std::memcpy(m_pendingSamples.get(), bytes, count);
  m_pendingBytes = static_cast<int32_t>(count);
}

// Decodes the tag at the read position. The audio time stays a whole number of ms; the
// chunk is stamped from there to the tag's time.
HRESULT CFLVFile3::DecodeNextAudioTag(ComPtr<IAudioData>& decoded) {
  decoded.reset();
  if (m_audioReadIndex >= static_cast<int64_t>(m_audioIndex.Count()) || m_audioTracksCount < 1) return S_OK;
  const double saved = std::trunc(m_audioCurrentTime);
  ComPtr<IAudioData> compressed;
  const HRESULT read = ReadAudioTag(m_audioReadIndex, compressed);
  const double tagTime = m_audioCurrentTime;
  m_audioCurrentTime = saved;
  if (FAILED(read) || !compressed) return read;

  ComPtr<IAudioData> pcm;
  ComPtr<IUnknown> converted;
  if (m_audioCodec && SUCCEEDED(m_audioCodec->Convert(compressed.get(), converted.put())) && converted)
    converted.QueryTo(pcm);
  compressed.reset();
  if (pcm) {
    pcm->put_TimeStamp(saved);
    pcm->put_Duration(std::fabs(tagTime - saved));
  } else {
    TELO_RETURN_IF_FAILED(
        CoCreateInstance(CLSID_AudioData, nullptr, CLSCTX_INPROC_SERVER, IID_IAudioData, pcm.put_void()));
    if (!pcm) return E_NOINTERFACE;
    TELO_RETURN_IF_FAILED(pcm->AllocateBuffer(0));
  }
  m_audioReadIndex += 1;
  decoded = std::move(pcm);
  return S_OK;
}

// The tag's payload behind an 18-byte wave format header describing the file's sound.
HRESULT CFLVFile3::ReadAudioTag(int64_t index, ComPtr<IAudioData>& compressed) {
  compressed.reset();
  const TagIndexEntry entry = m_audioIndex.At(index);
  CFLV_TemplateData tag;
  ReadTagAt(entry.FileOffset, tag);
  m_audioCurrentTime = entry.Timestamp;
  const auto* audio = dynamic_cast<const CFLV_AudioData*>(tag.GetBody());
  if (tag.GetType() != kAudioTag || !audio) return HResultOf(ComponentError::FileFormat);

  const size_t payload = static_cast<size_t>(audio->PayloadLength());
  auto made = MediaClass(CLSID_AudioData).Make<IAudioData>();
  ThrowIfFailed(made->AllocateBuffer(static_cast<LONG>(PcmFormat::kBasicSize + payload)));
  BYTE* buffer = nullptr;
  made->get_Buffer(&buffer);
  if (!buffer) return HResultOf(ComponentError::Memory);
  PcmFormat::WriteBasic(buffer, static_cast<uint16_t>(m_audioFormatTag), static_cast<uint16_t>(m_channels),
                        static_cast<uint32_t>(m_sampleRate), static_cast<uint32_t>(m_audioBitrate / 8), 0,
                        static_cast<uint16_t>(m_bitsPerSample), 0);
  if (payload > 0) std::memcpy(buffer + PcmFormat::kBasicSize, audio->Payload(), payload);
  compressed = std::move(made);
  return S_OK;
}

HRESULT CFLVFile3::Seek(double nVal) {
  const ComponentLock lock(m_mutex.get());
  const double t = nVal > 0.0 ? nVal : 0.0;  // before the start, and NaN, mean the start
  try {
    if (m_videoTrack >= 0) SeekVideo(t);
    if (m_audioTrack >= 0) SeekAudio(t);
  } catch (...) {
    // A failing index lookup ends the seek where it stands.
  }
  return S_OK;
}

// The last entry starting at or before `time`, and its start, walking the index.
CFLVFile3::IndexPosition CFLVFile3::EntryAt(const TagIndex& index, double time) {
  IndexPosition at;
  const int64_t count = static_cast<int64_t>(index.Count());
  if (count < 2 || !(index.At(0).Gap > 0.0)) return at;
  while (at.entry < count - 1 && at.start + index.At(at.entry + 1).Gap <= time) {
    at.start += index.At(at.entry + 1).Gap;
    ++at.entry;
  }
  return at;
}

// Back to the key frame at or before `time`, then decoded forward to it.
void CFLVFile3::SeekVideo(double time) {
  const int64_t count = static_cast<int64_t>(m_videoIndex.Count());
  if (count == 0) return;
  const double frame = 1000.0 / FrameRateOrDefault();
  IndexPosition at = EntryAt(m_videoIndex, time);
  if (count > 1 && !(m_videoIndex.At(0).Gap > 0.0)) {
    at.entry = std::min<int64_t>(static_cast<int64_t>(time / frame), count - 1);
    at.start = static_cast<double>(at.entry) * frame;
  }
  double back = 0.0;
  while (at.entry > 0 && m_videoIndex.At(at.entry).FrameType != kKeyFrame) {
    const double gap = m_videoIndex.At(at.entry).Gap;
    back += gap > 0.0 ? gap : frame;
    --at.entry;
  }
  m_videoReadIndex = static_cast<int32_t>(at.entry);
  m_videoCurrentTime = at.start - back;
  Self()->SkipVideo(time + back - at.start);
  m_videoDiscontinuity = kDiscontinuity;
}

void CFLVFile3::SeekAudio(double time) {
  m_pendingSamples.reset();
  m_pendingBytes = 0;
  m_audioDiscontinuity = kDiscontinuity;
  const IndexPosition at = EntryAt(m_audioIndex, time);
  m_audioCurrentTime = at.start;
  m_audioReadIndex = at.entry;
  Self()->SkipAudio(time - at.start);
  m_audioDiscontinuity = kDiscontinuity;
}

// Decodes and drops the frames that end by the target; the next read delivers the frame
// that contains it.
HRESULT CFLVFile3::SkipVideo(double nVal) {
  const ComponentLock lock(m_mutex.get());
  const int64_t count = static_cast<int64_t>(m_videoIndex.Count());
  if (!(nVal > 0.0) || m_videoReadIndex > count - 1) return S_OK;
  try {
    const double target = m_videoCurrentTime + nVal;
    for (;;) {
      if (m_videoCurrentTime + VideoFrameDuration(m_videoReadIndex) > target) break;
      const int32_t before = m_videoReadIndex;
      ComPtr<IUnknown> frame;
      Self()->ReadVideo(frame.put());
      // A stream switched off delivers nothing and stays where it is.
      if (m_videoReadIndex == before || m_videoReadIndex >= count - 1) break;
    }
    m_videoCurrentTime = target;
  } catch (...) {
    // The time stays where the last frame left it.
  }
  return S_OK;
}

// Consumes the sound a read of nVal ms would, in bounded pieces: a long skip (a seek far
// into sound whose tags carry no times) must not need one buffer for all of it.
HRESULT CFLVFile3::SkipAudio(double nVal) {
  const ComponentLock lock(m_mutex.get());
  if (!(nVal > 0.0)) return S_OK;
  LONG left = SamplesFor(nVal);
  if (left == 0) {
    ComPtr<IUnknown> skipped;
    Self()->ReadAudio(nVal, skipped.put());  // too short for a sample: the next tag whole
    return S_OK;
  }
  while (left > 0) {
    const LONG piece = std::min(left, kSkipPieceSamples);
    ComPtr<IUnknown> skipped;
    Self()->ReadAudioSamples(piece, skipped.put());
    if (!skipped) break;  // the end of the sound, or a failure
    left -= piece;
  }
  return S_OK;
}

}  // namespace telo::component

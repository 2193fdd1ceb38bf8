#include "component/AudioReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "component/SafeMath.h"
#include "component/StreamTiming.h"
#include "format/CFLV_AudioData.h"

namespace telo::component {

namespace {

constexpr int kEmptyChunkLimit = 250;
// Skipping takes the sound in pieces of this many samples rather than in one buffer.
constexpr LONG kSkipPieceSamples = 1 << 16;
constexpr LONG kBareWaveHeader = 18;

// Bytes of the wave format header leading a decoded chunk: 18 plus its extra size.
size_t WaveHeaderLength(const BYTE* buffer, size_t size) noexcept {
  if (size < PcmFormat::kBasicSize) return size;
  return PcmFormat::kBasicSize + (static_cast<size_t>(buffer[16]) | static_cast<size_t>(buffer[17]) << 8);
}

}  // namespace

AudioReader::AudioReader(TagReader& tags, AudioIndex index, std::vector<uint8_t> configuration, MediaSet& media,
                         StreamSetup& streams, Discontinuities& marks) noexcept
    : m_tags(tags),
      m_index(std::move(index)),
      m_configuration(std::move(configuration)),
      m_media(media),
      m_streams(streams),
      m_marks(marks) {}

void AudioReader::Prepare() {
  m_media.audioFormat.reset();
  m_media.classes.audioFormat.Create(m_media.audioFormat);
  const AudioValues& audio = m_streams.audio;
  const PcmDescription input{audio.sampleRate, audio.channels, audio.bitsPerSample, audio.channelMask};
  ConfigureDecoder(input);
  // Decoding restarts from a clean decoder after the probe.
  if (ProbeDecodedAudio()) ConfigureDecoder(input);
  m_readIndex = 0;
  m_currentTime = m_index.Empty() ? 0.0 : m_index.At(0).Timestamp;  // where the sound starts
  DescribeFormat();
}

// Failures pass: a stream the decoder does not take delivers no sound but still opens.
void AudioReader::ConfigureDecoder(const PcmDescription& input) noexcept {
  if (!m_media.audioCodec) return;
  if (SUCCEEDED(m_media.audioCodec->SetInputFormat(input.sampleRate, input.channels, input.bitsPerSample,
                                                   AudioInput_HeaderInFront)))
    m_media.audioCodec->put_Mode(AudioMode_Decoding);
}

// Decodes from the first tag until a chunk carries samples, and takes the PCM format the
// decoder reports. Returns whether anything was decoded.
bool AudioReader::ProbeDecodedAudio() noexcept {
  bool decodedAny = false;
  try {
    for (;;) {
      const ComPtr<IAudioData> chunk = DecodeNextTag();
      if (!chunk) return decodedAny;
      decodedAny = true;
      LONG size = 0;
      if (SUCCEEDED(chunk->get_DataSize(&size)) && size > kBareWaveHeader) break;
    }
    ComPtr<IAudioOutputFormat> output;
    if (!m_media.audioCodec || FAILED(m_media.audioCodec->get_OutputFormat(output.put())) || !output) return decodedAny;
    AudioValues& audio = m_streams.audio;
    LONG channels = audio.channels, rate = audio.sampleRate, bits = audio.bitsPerSample, dataRate = audio.bitRate;
    output->get_Channels(&channels);
    output->get_SampleRate(&rate);
    output->get_BitsPerSample(&bits);
    output->get_DataRate(&dataRate);
    audio.channels = channels;
    audio.sampleRate = rate;
    audio.bitsPerSample = bits;
    audio.bitRate = dataRate;
  } catch (...) {
    // A failing probe leaves the file's own description.
  }
  return decodedAny;
}

void AudioReader::DescribeFormat() {
  IAudioFormat* format = m_media.audioFormat.get();
  if (!format) ThrowHResult(E_POINTER);
  const AudioValues& audio = m_streams.audio;
  ThrowIfFailed(format->put_FormatTag(audio.formatTag));
  ThrowIfFailed(format->put_SampleRate(audio.sampleRate));
  ThrowIfFailed(format->put_BitRate(audio.bitRate));
  ThrowIfFailed(format->put_Channels(audio.channels));
  ThrowIfFailed(format->put_BitsPerSample(audio.bitsPerSample));
  ThrowIfFailed(format->put_Option(1));
  ThrowIfFailed(format->put_ChannelMask(audio.channelMask));
}

LONG AudioReader::SamplesFor(double ms) const noexcept {
  const LONG n = IntegerPart(m_streams.audio.sampleRate * ms / 1000.0 + 0.5);
  return n / 2 * 2;
}

ComPtr<IAudioData> AudioReader::ReadSamples(LONG samples) {
  ComPtr<IAudioData> delivered;
  try {
    if (samples == 0) {
      delivered = DecodeNextTag();
      if (delivered) ThrowIfFailed(delivered->put_Discontinuity(m_marks.audio));
    } else {
      delivered = ReadCut(samples);
    }
  } catch (...) {
    m_marks.audio = 0;
    throw;
  }
  m_marks.audio = 0;
  return delivered;
}

// Bytes of one sample on every channel; a format without a size counts as 16-bit stereo.
size_t AudioReader::SampleFrameBytes() const noexcept {
  const AudioValues& audio = m_streams.audio;
  const int32_t bits = audio.bitsPerSample < 8 ? 16 : audio.bitsPerSample;
  const int32_t channels = audio.channels < 1 ? 2 : audio.channels;
  return static_cast<size_t>(bits / 8) * static_cast<size_t>(channels);
}

ComPtr<IAudioData> AudioReader::ReadCut(LONG samples) {
  const AudioValues& audio = m_streams.audio;
  PcmFormat::Header header;
  const size_t headerLength =
      PcmFormat::Build({audio.sampleRate, audio.channels, audio.bitsPerSample, audio.channelMask}, header);
  const size_t frameBytes = SampleFrameBytes();
  const uint64_t want = static_cast<uint64_t>(samples) * frameBytes;
  // Media buffer sizes are 32-bit whatever the platform's long is.
  constexpr uint64_t kLargestBuffer = static_cast<uint64_t>(std::numeric_limits<LONG>::max());
  if (want > kLargestBuffer - headerLength) ThrowHResult(E_OUTOFMEMORY);

  auto sound = m_media.classes.audioData.Make<IAudioData>();
  const LONG total = static_cast<LONG>(headerLength + want);
  ThrowIfFailed(sound->AllocateBuffer(total));
  ThrowIfFailed(sound->put_DataSize(total));
  BYTE* buffer = nullptr;
  ThrowIfFailed(sound->get_Buffer(&buffer));
  if (!buffer) ThrowHResult(E_OUTOFMEMORY);
  std::memcpy(buffer, header.data(), headerLength);

  BYTE* pcm = buffer + headerLength;
  size_t filled = TakePendingBytes(pcm, static_cast<size_t>(want));
  filled += TakeDecodedBytes(pcm + filled, static_cast<size_t>(want) - filled);

  const size_t count = filled / frameBytes;
  const double duration = Quotient(static_cast<double>(count) * 1000.0, audio.sampleRate);
  ThrowIfFailed(sound->put_TimeStamp(m_currentTime));
  ThrowIfFailed(sound->put_Duration(duration));
  m_currentTime += duration;
  ThrowIfFailed(sound->put_DataSize(static_cast<LONG>(count * frameBytes + headerLength)));
  ThrowIfFailed(sound->put_Discontinuity(m_marks.audio));
  if (!(duration > 0.0)) sound.reset();
  return sound;
}

size_t AudioReader::TakePendingBytes(BYTE* out, size_t want) noexcept {
  const size_t taken = std::min(want, m_pendingBytes);
  if (taken == 0) return 0;
  std::memcpy(out, m_pendingAt, taken);
  m_pendingAt += taken;
  m_pendingBytes -= taken;
  if (m_pendingBytes == 0) DropPending();
  return taken;
}

// Decodes tags until `want` bytes are copied, the stream ends, or too many chunks in a
// row carry nothing. What the last chunk has beyond `want` is held back.
size_t AudioReader::TakeDecodedBytes(BYTE* out, size_t want) {
  size_t got = 0;
  int emptyChunks = 0;
  while (got < want && emptyChunks < kEmptyChunkLimit) {
    const ComPtr<IAudioData> chunk = DecodeNextTag();
    if (!chunk) break;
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
    if (avail > copied) {
      // The rest stays in the chunk, which nobody else holds, until the next read takes it.
      m_pendingChunk = chunk;
      m_pendingAt = bytes + headerLength + copied;
      m_pendingBytes = avail - copied;
    }
  }
  return got;
}

// A codec may hand out its last chunk's object again: before it decodes, held-back
// samples move to a block of their own. Cut reads take them first and never get here with
// any; reading whole tags does. The block grows to the largest remainder and is reused.
void AudioReader::KeepPendingApart() {
  if (!m_pendingChunk) return;
  if (m_pendingCopy.size() < m_pendingBytes && !m_pendingCopy.Allocate(m_pendingBytes)) ThrowHResult(E_OUTOFMEMORY);
  std::memcpy(m_pendingCopy.get(), m_pendingAt, m_pendingBytes);
  m_pendingAt = m_pendingCopy.get();
  m_pendingChunk.reset();
}

void AudioReader::DropPending() noexcept {
  m_pendingChunk.reset();
  m_pendingAt = nullptr;
  m_pendingBytes = 0;
}

// Decodes the tag at the read position; null at the end, while sound is switched off, or
// when the tag no longer reads. The audio time stays a whole number of ms; the chunk is
// stamped from there to the tag's time.
ComPtr<IAudioData> AudioReader::DecodeNextTag() {
  if (m_readIndex >= static_cast<int64_t>(m_index.Count()) || !m_streams.AudioEnabled()) return nullptr;
  KeepPendingApart();
  const double saved = std::trunc(m_currentTime);
  m_currentTime = m_index.At(m_readIndex).Timestamp;
  ComPtr<IAudioData> compressed = CompressedTag(m_readIndex);
  const double tagTime = m_currentTime;
  m_currentTime = saved;
  if (!compressed) return nullptr;

  ComPtr<IAudioData> pcm;
  ComPtr<IUnknown> converted;
  if (m_media.audioCodec && SUCCEEDED(m_media.audioCodec->Convert(compressed.get(), converted.put())) && converted)
    converted.QueryTo(pcm);
  compressed.reset();
  if (pcm) {
    pcm->put_TimeStamp(saved);
    pcm->put_Duration(std::fabs(tagTime - saved));
  } else {
    // Nothing decoded: an empty chunk, so that reading moves on.
    if (FAILED(m_media.classes.audioData.Create(pcm)) || !pcm) return nullptr;
    if (FAILED(pcm->AllocateBuffer(0))) return nullptr;
  }
  m_readIndex += 1;
  return pcm;
}

// The tag's sound behind a wave format header describing the file's sound (with the
// codec's configuration as its extra bytes); null when the tag no longer reads or no buffer
// comes with the object.
ComPtr<IAudioData> AudioReader::CompressedTag(int64_t index) {
  const AudioIndexEntry entry = m_index.At(index);
  CFLV_TemplateData tag;
  if (!m_tags.ReadAt(entry.FileOffset, flv::TagType::Audio, tag)) return nullptr;
  const auto& audio = static_cast<const CFLV_AudioData&>(*tag.GetBody());
  const size_t skip = entry.PayloadOffset > 0 ? entry.PayloadOffset - 1 : 0;
  const size_t length = static_cast<size_t>(audio.PayloadLength());
  const size_t payload = length > skip ? length - skip : 0;
  const size_t extra = m_configuration.size();
  auto made = m_media.classes.audioData.Make<IAudioData>();
  ThrowIfFailed(made->AllocateBuffer(static_cast<LONG>(PcmFormat::kBasicSize + extra + payload)));
  BYTE* buffer = nullptr;
  made->get_Buffer(&buffer);
  if (!buffer) return nullptr;
  const AudioValues& values = m_streams.audio;
  PcmFormat::WriteBasic(buffer, static_cast<uint16_t>(values.formatTag), static_cast<uint16_t>(values.channels),
                        static_cast<uint32_t>(values.sampleRate), static_cast<uint32_t>(values.bitRate / 8), 0,
                        static_cast<uint16_t>(values.bitsPerSample), static_cast<uint16_t>(extra));
  if (extra > 0) std::memcpy(buffer + PcmFormat::kBasicSize, m_configuration.data(), extra);
  if (payload > 0) std::memcpy(buffer + PcmFormat::kBasicSize + extra, audio.Payload() + skip, payload);
  return made;
}

void AudioReader::Skip(double ms) {
  if (!(ms > 0.0)) return;
  LONG left = SamplesFor(ms);
  try {
    if (left == 0) {
      ReadSamples(0);  // too short for a sample: the next tag whole
      return;
    }
    while (left > 0) {
      const LONG piece = std::min(left, kSkipPieceSamples);
      if (!ReadSamples(piece)) break;  // the end of the sound
      left -= piece;
    }
  } catch (...) {
    // A failing read ends the skip where it stands.
  }
}

void AudioReader::Seek(double time) {
  DropPending();
  m_marks.audio = kDiscontinuity;
  const timing::IndexPosition at = timing::EntryAt(m_index, time);
  m_currentTime = at.start;
  m_readIndex = at.entry;
  Skip(time - at.start);
  m_marks.audio = kDiscontinuity;
}

}  // namespace telo::component

// Reading the sound of an open file: each indexed tag decoded by the media library's audio
// codec, cut to exactly the samples asked for, the rest held back for the next read;
// skipping, and the seek to the tag that contains a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TeloMedia.h"
#include "component/Discontinuities.h"
#include "component/MediaSet.h"
#include "component/PcmFormat.h"
#include "component/StreamSetup.h"
#include "component/TagIndex.h"
#include "component/TagReader.h"
#include "platform/Resources.h"

namespace telo::component {

class AudioReader {
 public:
  // `configuration` (AAC's AudioSpecificConfig; empty for other sound) goes to the decoder
  // with every tag, as the extra bytes of the wave format header.
  AudioReader(TagReader& tags, AudioIndex index, std::vector<uint8_t> configuration, MediaSet& media,
              StreamSetup& streams, Discontinuities& marks) noexcept;

  const AudioIndex& Index() const noexcept { return m_index; }
  double CurrentTime() const noexcept { return m_currentTime; }

  // Sets the decoder up for the file's sound and describes the decoded PCM, as a probe
  // decode shows it, in the streams' audio values and a new audio format object. Raises
  // when the format object cannot be described.
  void Prepare();

  // An even number of samples, rounded from the duration at the sound's rate.
  LONG SamplesFor(double ms) const noexcept;
  // Exactly `samples` samples, fewer at the end; 0: the next tag's sound whole. Null when
  // nothing is left. Raises when a media object cannot be made or filled.
  ComPtr<IAudioData> ReadSamples(LONG samples);
  // Consumes what reading `ms` would deliver, in bounded pieces.
  void Skip(double ms);
  void Seek(double time);

 private:
  ComPtr<IAudioData> DecodeNextTag();
  ComPtr<IAudioData> CompressedTag(int64_t index);
  ComPtr<IAudioData> ReadCut(LONG samples);
  size_t SampleFrameBytes() const noexcept;
  size_t TakePendingBytes(BYTE* out, size_t want) noexcept;
  size_t TakeDecodedBytes(BYTE* out, size_t want);
  void KeepPendingApart();
  void ConfigureDecoder(const PcmDescription& input) noexcept;
  bool ProbeDecodedAudio() noexcept;
  void DescribeFormat();
  void DropPending() noexcept;

  TagReader& m_tags;
  AudioIndex m_index;
  std::vector<uint8_t> m_configuration;
  MediaSet& m_media;
  StreamSetup& m_streams;
  Discontinuities& m_marks;
  int64_t m_readIndex = 0;
  double m_currentTime = 0.0;  // ms
  // The samples the last read left of its last decoded chunk: m_pendingBytes at
  // m_pendingAt, inside that chunk's buffer or, once moved apart, in m_pendingCopy.
  ComPtr<IAudioData> m_pendingChunk;
  HeapBlock m_pendingCopy;
  const BYTE* m_pendingAt = nullptr;
  size_t m_pendingBytes = 0;
};

}  // namespace telo::component

// Writing the sound of a new file: each host buffer converted by the media library's audio
// codec and appended as one audio tag (MP3) or one tag per frame (AAC, after its
// configuration); at the end, the frames the encoder held back.
#pragma once

#include <cstdint>

#include "TeloMedia.h"
#include "component/EncodedAudioPayload.h"
#include "component/HeldAudioTags.h"
#include "component/MediaSet.h"
#include "component/StreamSetup.h"
#include "format/CFlashOutputStream.h"
#include "format/FlvConstants.h"

namespace telo::component {

class AudioWriter {
 public:
  AudioWriter(CFlashOutputStream& stream, const MediaSet& media, const StreamSetup& streams) noexcept;

  // Raises AudioFormatUnsupported without an audio codec, and the codec's failure.
  void Start();
  // One buffer from the host. Raises FileAccess when nothing can be encoded or written.
  void Write(IAudioData& sound);
  // Ends the encoder's stream and writes what it held back; a library without the
  // finishing mode changes nothing. Raises FileAccess or Memory.
  void Finish();

  double CurrentTime() const noexcept { return m_currentTime; }
  double Duration() const noexcept { return m_duration; }
  // Every tag moves on by `ms`: with the video's (the H.264 encoder's decode delay), less
  // the encoder's priming.
  void ShiftTags(double ms) noexcept { m_shift = ms; }
  // ms of priming the AAC encoder puts before the host's sound, after Start; 0 for the
  // other codings, whose files stay as they always were.
  double Priming() const;
  // Where the tags go: to the file, or kept back for the video (HeldAudioTags).
  HeldAudioTags& Tags() noexcept { return m_tags; }

 private:
  bool WriteTag(const BYTE* payload, int32_t length, double time);
  bool WriteAacFrames(const EncodedAudioPayload& payload, double duration);
  bool WriteAacPacket(flv::AacPacketType type, const uint8_t* data, size_t size, double time);

  HeldAudioTags m_tags;
  const MediaSet& m_media;
  const StreamSetup& m_streams;
  double m_currentTime = 0.0;  // ms: the time of the next tag
  double m_duration = 0.0;
  double m_shift = 0.0;
  bool m_aacConfigured = false;  // the AudioSpecificConfig's tag is written
};

}  // namespace telo::component

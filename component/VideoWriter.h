// Writing the video of a new file. Uncompressed frames fill the slots of a constant-rate
// time line, each slot by its own encoding call (the library's H.263 or H.264 encoder, or
// the object's external codec for a VP6 FourCC); compressed frames are written as they come.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "TeloMedia.h"
#include "component/AvcTagWriter.h"
#include "component/MediaSet.h"
#include "component/StreamSetup.h"
#include "format/CFlashOutputStream.h"
#include "platform/Resources.h"

namespace telo::component {

class VideoWriter {
 public:
  VideoWriter(CFlashOutputStream& stream, const MediaSet& media, const StreamSetup& streams) noexcept;

  // Raises VideoFormatUnsupported when no encoder can start, and the encoder's failure.
  // For H.264, `beforeTag` is called before each of its tags (AvcTagWriter::BeforeEachTag).
  void Start(std::function<bool(double)> beforeTag = {});
  // One frame from the host. Raises a row of the error table, or the media library's
  // failure; a tag that cannot be written is FileAccess.
  void Write(IMediaData& frame);
  // The frames the encoder still holds, and for H.264 the end of the sequence. Raises as
  // Write does.
  void Finish();

  bool WritesVp6() const noexcept;
  bool WritesAvc() const noexcept;
  // ms by which every tag of the file is moved on so that no decode time is negative: the
  // H.264 encoder's decode delay; 0 for the other codecs.
  double TimeShift() const noexcept { return m_shift; }
  // Every tag moves on by `ms` more, before the first is written (the sound's priming).
  void MoveOn(double ms) noexcept;
  int32_t FrameCount() const noexcept { return m_frameCount; }
  double CurrentTime() const noexcept { return m_currentTime; }
  double Duration() const noexcept { return m_duration; }

 private:
  bool WriteCompressed(IMediaData& frame, double duration);
  bool WriteUncompressed(IMediaData& frame, bool discontinuity, double time, double duration);
  ComPtr<IUnknown> EncodeSlot(IMediaData& frame);
  ComPtr<IUnknown> EncodeAvcSlot(IMediaData& frame);
  bool WriteEncoded(IUnknown& encoded);
  bool WriteTag(const BYTE* payload, int32_t length, int32_t keyFlag);
  bool WritePending();

  CFlashOutputStream& m_stream;
  const MediaSet& m_media;
  const StreamSetup& m_streams;
  double m_currentTime = 0.0;  // ms: the time of the next tag
  double m_timeOffset = 0.0;   // ms: subtracted from the times of incoming frames
  int32_t m_slots = 0;         // frame slots filled or written so far
  int32_t m_frameCount = 0;    // as of the last write
  double m_duration = 0.0;     // ms, as of the last write
  double m_shift = 0.0;
  double m_moved = 0.0;  // ms added to the legacy codecs' tag times
  std::unique_ptr<AvcTagWriter> m_avc;  // H.264 only
};

}  // namespace telo::component

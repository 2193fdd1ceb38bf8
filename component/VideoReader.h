// Reading video whose frames are presented as they are decoded (H.263, Screen Video, VP6):
// each indexed tag in turn, decoded by the media library's video codec and stamped on the
// file's time line; skipping and the seek walk back to a key frame.
#pragma once

#include <cstdint>

#include "TeloMedia.h"
#include "component/Discontinuities.h"
#include "component/MediaSet.h"
#include "component/StreamSetup.h"
#include "component/TagIndex.h"
#include "component/TagReader.h"
#include "component/VideoStream.h"
#include "platform/Resources.h"

namespace telo::component {

class VideoReader final : public VideoStream {
 public:
  VideoReader(TagReader& tags, VideoIndex index, const MediaSet& media, const StreamSetup& streams,
              Discontinuities& marks) noexcept;

  double CurrentTime() const noexcept override { return m_currentTime; }

  // Raises only for an index out of range.
  ComPtr<IMediaData> Read() override;
  // The next read delivers the frame that contains CurrentTime() + ms.
  void Skip(double ms) override;
  // Back to the key frame at or before `time`, then decoded forward to it.
  void Seek(double time) override;

 private:
  ComPtr<IMediaData> DecodeTag(const CFLV_TemplateData& tag, uint32_t payloadOffset, int32_t frameType);
  double FrameDuration(int64_t index) const;

  TagReader& m_tags;
  VideoIndex m_index;
  const MediaSet& m_media;
  const StreamSetup& m_streams;
  Discontinuities& m_marks;
  int32_t m_readIndex = 0;
  double m_currentTime = 0.0;  // ms
};

}  // namespace telo::component

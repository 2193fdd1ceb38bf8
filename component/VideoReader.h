// Reading the video of an open file: each indexed tag in turn, decoded by the media
// library's video codec and stamped on the stream's time line; skipping and the seek walk
// back to a key frame.
#pragma once

#include <cstdint>

#include "TeloMedia.h"
#include "component/Discontinuities.h"
#include "component/MediaSet.h"
#include "component/StreamSetup.h"
#include "component/TagIndex.h"
#include "component/TagReader.h"
#include "platform/Resources.h"

namespace telo::component {

class VideoReader {
 public:
  VideoReader(TagReader& tags, TagIndex index, const MediaSet& media, const StreamSetup& streams,
              Discontinuities& marks) noexcept;

  const TagIndex& Index() const noexcept { return m_index; }
  double CurrentTime() const noexcept { return m_currentTime; }

  // The next frame; null at the end, while video is switched off, and for a frame that does
  // not decode (time goes on). Raises only for an index out of range.
  ComPtr<IMediaData> Read();
  // Decodes and drops the frames that end by CurrentTime() + ms; the next read delivers
  // the frame that contains that time.
  void Skip(double ms);
  // Back to the key frame at or before `time`, then decoded forward to it.
  void Seek(double time);

 private:
  ComPtr<IMediaData> DecodeTag(const CFLV_TemplateData& tag);
  double FrameDuration(int64_t index) const;

  TagReader& m_tags;
  TagIndex m_index;
  const MediaSet& m_media;
  const StreamSetup& m_streams;
  Discontinuities& m_marks;
  int32_t m_readIndex = 0;
  double m_currentTime = 0.0;  // ms
};

}  // namespace telo::component

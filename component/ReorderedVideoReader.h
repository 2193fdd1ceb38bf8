// Reading video whose frames carry composition times (H.264, HEVC): coded frames go to the
// media library's video codec in decode order, after the configuration record that applies
// to them, and pictures come out in presentation order, the codec holding frames back as
// it needs; at the end of the stream it is drained. Each picture keeps the presentation
// time and duration given to its coded frame.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "TeloMedia.h"
#include "component/Discontinuities.h"
#include "component/FileIndex.h"
#include "component/MediaSet.h"
#include "component/StreamSetup.h"
#include "component/StreamTiming.h"
#include "component/TagReader.h"
#include "component/VideoStream.h"
#include "platform/Resources.h"

namespace telo::component {

class ReorderedVideoReader final : public VideoStream {
 public:
  ReorderedVideoReader(TagReader& tags, VideoIndex index, std::vector<timing::PresentedPicture> pictures,
                       std::vector<VideoConfiguration> configurations, const MediaSet& media,
                       const StreamSetup& streams, Discontinuities& marks) noexcept;

  ComPtr<IMediaData> Read() override;
  // Skipping counts presented pictures.
  void Skip(double ms) override;
  // Decoding starts again at the key frame before the picture on screen at `time`; the
  // pictures presented before that one are decoded and dropped.
  void Seek(double time) override;
  double CurrentTime() const noexcept override { return m_currentTime; }

 private:
  // The next picture the codec gives out, feeding and at the end draining it; null when
  // nothing more comes.
  ComPtr<IMediaData> NextDecoded();
  bool ConfiguredFor(size_t entry);
  void EndStream();
  bool Feed(size_t entry);
  void Configure(size_t configuration);
  ComPtr<IMediaData> Pop();
  ComPtr<ICompressedVideoFrame> CompressedFrame(const uint8_t* bytes, size_t size) const;
  size_t ConfigurationFor(size_t entry) const noexcept;
  size_t PictureOf(double time) const noexcept;
  size_t NextPictureAt(double time) const noexcept;

  TagReader& m_tags;
  VideoIndex m_index;                               // decode order
  std::vector<timing::PresentedPicture> m_pictures;  // presentation order
  std::vector<VideoConfiguration> m_configurations;
  const MediaSet& m_media;
  const StreamSetup& m_streams;
  Discontinuities& m_marks;
  size_t m_nextFrame = 0;     // the next coded frame to feed
  size_t m_nextPicture = 0;   // the next picture to deliver
  static constexpr size_t kNone = SIZE_MAX;
  size_t m_configured = kNone;  // the configuration the codec was given
  bool m_restart = false;       // the codec is made anew before the next frame
  bool m_drainedForChange = false;  // told the stream ends before a new configuration
  bool m_drained = false;
  double m_dropBefore = -std::numeric_limits<double>::infinity();  // after a seek: earlier pictures go
  double m_currentTime = 0.0;
};

}  // namespace telo::component

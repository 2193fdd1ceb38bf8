// A file open for reading: its tags indexed, its streams timed, the decoders set up, and
// the two stream readers over it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "component/AudioReader.h"
#include "component/Discontinuities.h"
#include "component/FileIndexer.h"
#include "component/MediaSet.h"
#include "component/StreamSetup.h"
#include "component/TagReader.h"
#include "component/VideoReader.h"
#include "component/VideoStream.h"

namespace telo::component {

class FileReader {
 public:
  // Opens and indexes the file, times its streams and sets up the decoders; `streams`
  // (reset by the caller) takes the file's description. Raises FileFormat for a file
  // without a stream to read, OpenCancelled, and the decoder set-up's failures.
  static std::unique_ptr<FileReader> Open(const OLECHAR* path, StreamSetup& streams, MediaSet& media,
                                          Discontinuities& marks, const FileIndexer::Progress& progress);

  explicit FileReader(std::unique_ptr<CFlashInputStream> stream) noexcept : m_tags(std::move(stream)) {}

  VideoStream* Video() noexcept { return m_video.get(); }
  AudioReader* Audio() noexcept { return m_audio ? &*m_audio : nullptr; }
  // How long each stream lasts, from its own start (which need not be 0 on the time line).
  double VideoDuration() const noexcept { return m_videoDuration; }
  double AudioDuration() const noexcept { return m_audioDuration; }
  // What the opening scan passed over as damage, in file order.
  const std::vector<DamagedStretch>& Damaged() const noexcept { return m_damaged; }

  // Each stream the file has goes to `time` (0 for earlier times and NaN).
  void Seek(double time);

 private:
  void TakeMetadata(const MetadataValues& values, StreamSetup& streams) noexcept;
  double TimeAudio(FileIndex& index, double offset, StreamSetup& streams, MediaSet& media, Discontinuities& marks);
  void TimeVideo(FileIndex& index, double offset, double mp3AudioDuration, StreamSetup& streams, MediaSet& media,
                 Discontinuities& marks);
  double TimeLegacyVideo(FileIndex& index, double mp3AudioDuration, VideoValues& video);

  TagReader m_tags;
  std::unique_ptr<VideoStream> m_video;
  std::optional<AudioReader> m_audio;
  double m_videoDuration = 0.0;  // ms
  double m_audioDuration = 0.0;
  std::vector<DamagedStretch> m_damaged;
};

}  // namespace telo::component

// A file being written: the header and a provisional onMetaData record first, then the
// tags of the two stream writers, and at closing the record rewritten in place with the
// final values.
#pragma once

#include <cstdint>
#include <memory>

#include "component/AudioWriter.h"
#include "component/ComponentFailure.h"
#include "component/MediaSet.h"
#include "component/StreamSetup.h"
#include "component/VideoWriter.h"
#include "format/CFlashOutputStream.h"

namespace telo::component {

class FileWriter {
 public:
  FileWriter(std::unique_ptr<CFlashOutputStream> stream, const MediaSet& media, const StreamSetup& streams) noexcept;
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Creates the file and starts the encoders of the streams the host asked for. Raises
  // FileAccess when the file cannot be created or its beginning written, and the encoders'
  // failures; a file that was created is closed again.
  static std::unique_ptr<FileWriter> Create(const OLECHAR* path, const StreamSetup& streams, const MediaSet& media);

  VideoWriter& Video() noexcept { return m_video; }
  AudioWriter& Audio() noexcept { return m_audio; }

  // Ends the sound, then the video (the sound kept back for it goes out as the video
  // reaches it), rewrites the record, closes the file and stops the video encoder, whatever
  // fails on the way; the first failure is the answer.
  ComponentError Close() noexcept;

 private:
  void LineUp();
  bool WriteBeginning();
  bool WriteRecord();

  std::unique_ptr<CFlashOutputStream> m_stream;
  const MediaSet& m_media;
  const StreamSetup& m_streams;
  VideoWriter m_video;
  AudioWriter m_audio;
  int64_t m_recordPosition = 0;
  bool m_started = false;  // both encoders the host asked for run: the sound may be finished
  bool m_closed = false;
};

}  // namespace telo::component

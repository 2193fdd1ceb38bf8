// CFLVFile3 as a host drives it: created by its ProgID, called through
// ITeloVideoFileTemplate (and ITeloFLVFileEx for damage), with the tool's event sink connected, which draws the opening's
// progress and cancels it on Ctrl-C; every failure becomes a ToolError carrying the
// component's own message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TeloFLVFile3.h"
#include "TeloMedia.h"
#include "platform/Resources.h"
#include "tools/flvtool/EventConnection.h"
#include "tools/flvtool/EventSink.h"
#include "tools/flvtool/ProgressBar.h"

namespace telo::flvtool {

struct PictureSize {
  LONG width = 0;
  LONG height = 0;
};

struct DamagedStretch {
  uint64_t offset = 0;
  uint64_t bytes = 0;
};

class FlvComponent {
 public:
  static constexpr const OLECHAR* kProgId = OLESTR("TeloFLVFile3.TeloFLVFile3.1");

  FlvComponent();

  ITeloVideoFileTemplate* operator->() const noexcept { return m_file.get(); }
  ITeloVideoFileTemplate* Get() const noexcept { return m_file.get(); }
  const EventSink& Sink() const noexcept { return *m_sink.get(); }

  // Paths in UTF-8. Open first checks that the file can be read (a file error with the
  // system's reason); Ctrl-C while it runs cancels it (an interrupted error).
  void Open(const std::string& path);
  void Create(const std::string& path);  // CreateFileA, then checks that writing started
  void Close();
  void Seek(double ms);

  // Null at the end of the stream and for a frame that failed to decode.
  ComPtr<IMediaData> ReadVideo();
  ComPtr<IMediaData> ReadAudio(double ms);

  LONG Status() const;
  LONG VideoTracks() const;
  LONG AudioTracks() const;
  double VideoTime() const;
  double AudioTime() const;
  double VideoDuration() const;
  double AudioDuration() const;
  // Copies of the held formats; null when the component holds none.
  ComPtr<IVideoFormat> VideoFormat() const;
  ComPtr<IAudioFormat> AudioFormat() const;
  // From the video format; 0 x 0 without one.
  PictureSize VideoPictureSize() const;
  // The stretches the opening passed over as damage, from ITeloFLVFileEx.
  std::vector<DamagedStretch> Damaged() const;
  // Files created from now on get the keyframes index (ITeloFLVFileOptions).
  void IndexKeyframes();

 private:
  bool OnOpeningProgress(LONG percent);

  ComPtr<ITeloVideoFileTemplate> m_file;
  ComPtr<EventSink> m_sink;
  ProgressBar* m_openingBar = nullptr;  // while OpenFile runs
  std::unique_ptr<EventConnection> m_connection;
};

}  // namespace telo::flvtool

// The opening scan: one pass over the tags of a file builds the video and audio indexes,
// measures MP3 sound and takes what the tag headers and script tags say about the
// streams. Only MP3 sound and configuration records have their bodies read. Past a damaged tag it goes on at the next confirmed one (TagWalker) and keeps
// the stretch it passed over. Progress goes to a callback at most once per whole percent.
#pragma once

#include <cstdint>
#include <functional>

#include "component/FileIndex.h"
#include "component/StreamSetup.h"
#include "component/TagWalker.h"
#include "format/CFLV_TemplateData.h"
#include "format/FlvPacket.h"
#include "format/CFlashInputStream.h"
#include "format/CMP3Parser.h"

namespace telo::component {

class FileIndexer {
 public:
  // Called with 1..100; answers true to cancel the scan.
  using Progress = std::function<bool(int32_t percent)>;

  // `streams` takes the values the tags describe (sound format, rate, size and channels
  // of each audio tag, the video FourCC, the size and sound data rate of script tags).
  FileIndexer(CFlashInputStream& stream, StreamSetup& streams, Progress progress);

  // Reads the header and every tag from the stream's position, past damage as TagWalker
  // goes, and keeps the stretches it passed over. Raises OpenCancelled when the progress
  // callback cancels, during a search past damage too.
  FileIndex Index();

  // What damage cost the scan beyond reading each byte once.
  TagWalker::Work Done() const noexcept { return m_walker.Done(); }

 private:
  void IndexTag(const WalkedTag& tag);
  void IndexAudioTag(const WalkedTag& tag);
  void IndexVideoTag(const WalkedTag& tag);
  void IndexReorderedVideoTag(const WalkedTag& tag, const flv::VideoPacket& packet);
  void TakeVideoConfiguration(const WalkedTag& tag, const flv::VideoPacket& packet);
  void TakeAacConfiguration(const WalkedTag& tag, const flv::AudioPacket& packet);
  void IndexVideoFrame(VideoIndexEntry entry, bool key, double time);
  void TakeScriptTag(const CFLV_TemplateData& tag);
  // position: how far the scan has come.
  void ReportProgress(uint64_t position);
  uint64_t Length() const noexcept;

  CFlashInputStream& m_stream;
  StreamSetup& m_streams;
  Progress m_progress;
  TagWalker m_walker;

  FileIndex m_index;
  MetadataKeys m_metadata;
  CMP3Parser m_mp3;
  bool m_awaitingFirstAudioTag = true;
  bool m_awaitingFirstVideoTag = true;
  // Times are tag timestamps in ms.
  double m_previousAudioTimestamp = 0.0;
  double m_previousVideoTimestamp = 0.0;
  double m_firstAudioTimestamp = 0.0;
  double m_firstIndexedVideoTimestamp = 0.0;
  double m_mp3Time = 0.0;  // MP3 sound measured so far
  int32_t m_lastPercent = 0;
  uint64_t m_quietBelow = 0;  // positions below this are short of the next percent
};

}  // namespace telo::component

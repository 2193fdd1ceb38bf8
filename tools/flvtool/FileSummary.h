// What info reports about a file: its streams as the component describes them after
// OpenFile, the stretches it passed over as damage, and the onMetaData items as the format
// layer reads them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/CFLV_ScriptData.h"
#include "tools/flvtool/FlvComponent.h"

namespace telo::flvtool {

struct VideoSummary {
  std::string fourCC;
  LONG width = 0;
  LONG height = 0;
  double frameRate = 0.0;
  int64_t frames = 0;  // frame rate x duration, rounded
  double durationMs = 0.0;
  LONG bitRate = 0;
};

struct AudioSummary {
  int formatTag = 0;  // of the file's sound, as the component tells it
  LONG sampleRate = 0;
  LONG channels = 0;
  LONG bitsPerSample = 0;
  double durationMs = 0.0;
  LONG bitRate = 0;
};

struct FileSummary {
  std::string file;
  std::optional<VideoSummary> video;
  std::optional<AudioSummary> audio;
  std::optional<std::vector<ScriptDataPair>> metadata;
  std::vector<DamagedStretch> damaged;  // what the opening passed over
  LONG progressEvents = 0;

  // component: the file just opened.
  static FileSummary Of(const FlvComponent& component, const std::string& path);
  std::string Json() const;
  std::string Text() const;
};

}  // namespace telo::flvtool

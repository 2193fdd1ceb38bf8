// The onMetaData keys the opening scan knows, and the last value met for each across
// every script tag of a file.
#pragma once

#include <optional>

#include "format/CFLV_ScriptData.h"

namespace telo::component {

enum class MetadataKey {
  None,
  Duration,
  Width,
  Height,
  VideoDataRate,
  FrameRate,
  VideoCodecId,
  AudioDataRate,
  AudioDelay,
  AudioCodecId,
  CanSeekToEnd,
  LastKeyFrameTimestamp,
};

struct MetadataValues {
  double duration = 0.0;  // seconds
  double width = 0.0;
  double height = 0.0;
  double videoDataRate = 0.0;
  double frameRate = 0.0;
  double audioDataRate = 0.0;
  double audioDelay = 0.0;  // seconds
  double lastKeyFrameTimestamp = 0.0;
};

class MetadataKeys {
 public:
  // Exact, case-sensitive names; None for any other.
  static MetadataKey Find(const telo::OleString& name) noexcept;
  // The item's number; none for a value that is not a finite number.
  static std::optional<double> NumberOf(const VARIANT& value) noexcept;

  // Remembers a known key's number. Returns the key with its number, or None when the
  // name is not known or the value carries no number (such a key counts as absent).
  MetadataKey Remember(const ScriptDataPair& item, double& number) noexcept;

  const MetadataValues& Values() const noexcept { return m_values; }

 private:
  MetadataValues m_values;
};

}  // namespace telo::component

/*
 * Matches script data names against a fixed table and keeps the numbers that come with them.
 * Remember looks the name up first and converts the value second, and it writes to the stored
 * values only when both succeed. A later tag with an unusable value therefore leaves the earlier
 * number standing.
 */
#include "component/MetadataKeys.h"

#include <array>
#include <cmath>

namespace telo::component {

namespace {

struct KeyName {
  const OLECHAR* name;
  MetadataKey key;
};

constexpr std::array<KeyName, 11> kKeys = {{
    {OLESTR("duration"), MetadataKey::Duration},
    {OLESTR("width"), MetadataKey::Width},
    {OLESTR("height"), MetadataKey::Height},
    {OLESTR("videodatarate"), MetadataKey::VideoDataRate},
    {OLESTR("framerate"), MetadataKey::FrameRate},
    {OLESTR("videocodecid"), MetadataKey::VideoCodecId},
    {OLESTR("audiodatarate"), MetadataKey::AudioDataRate},
    {OLESTR("audiodelay"), MetadataKey::AudioDelay},
    {OLESTR("audiocodecid"), MetadataKey::AudioCodecId},
    {OLESTR("canSeekToEnd"), MetadataKey::CanSeekToEnd},
    {OLESTR("lastkeyframetimestamp"), MetadataKey::LastKeyFrameTimestamp},
}};

}  // namespace

MetadataKey MetadataKeys::Find(const telo::OleString& name) noexcept {
  for (const KeyName& k : kKeys) {
    if (name == k.name) return k.key;
  }
  return MetadataKey::None;
}

// Only VT_R8 and VT_I4 count as numbers, so a VT_BOOL or string value gives none.
std::optional<double> MetadataKeys::NumberOf(const VARIANT& value) noexcept {
  double number = 0.0;
  switch (value.vt) {
    case VT_R8: number = value.dblVal; break;
    case VT_I4: number = value.lVal; break;
    default: return std::nullopt;
  }
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

// number is left untouched when None comes back. A duration of 12.5 followed by one of 20 leaves
// 20 stored; a string after that changes nothing.
MetadataKey MetadataKeys::Remember(const ScriptDataPair& item, double& number) noexcept {
  const MetadataKey key = Find(item.Name);
  if (key == MetadataKey::None) return key;
  const std::optional<double> value = NumberOf(item.Value.get());
  if (!value) return MetadataKey::None;
  number = *value;
  switch (key) {
    case MetadataKey::Duration: m_values.duration = number; break;
    case MetadataKey::Width: m_values.width = number; break;
    case MetadataKey::Height: m_values.height = number; break;
    case MetadataKey::VideoDataRate: m_values.videoDataRate = number; break;
    case MetadataKey::FrameRate: m_values.frameRate = number; break;
    case MetadataKey::AudioDataRate: m_values.audioDataRate = number; break;
    case MetadataKey::AudioDelay: m_values.audioDelay = number; break;
    case MetadataKey::LastKeyFrameTimestamp: m_values.lastKeyFrameTimestamp = number; break;
    // The codec identifiers and canSeekToEnd end here: the caller gets key and number, but
    // m_values has no field for them.
    default: break;  // recognised, nothing to remember
  }
  return key;
}

}  // namespace telo::component

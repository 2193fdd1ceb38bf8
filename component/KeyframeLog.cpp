/*
 * Joins the logged places into one list, with room reserved for a sequence header besides the key
 * frames.
 */
#include "component/KeyframeLog.h"

namespace telo::component {

std::vector<TagPlace> KeyframeLog::Entries() const {
  std::vector<TagPlace> entries;
  entries.reserve(keyFrames.size() + 1);
  if (sequenceHeader) entries.push_back(*sequenceHeader);
  entries.insert(entries.end(), keyFrames.begin(), keyFrames.end());
  return entries;
}

}  // namespace telo::component

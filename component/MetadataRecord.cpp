/*
 * Builds the onMetaData script tree from the record's plain values. Both Build overloads start
 * from Numbers, so the leading entries are the same with and without an index. AddIndex only
 * appends after them, and the finished value is moved into the tree.
 */
#include "component/MetadataRecord.h"

#include <utility>

namespace telo::component {

namespace {

ScriptDataValue Number(double value) {
  ScriptDataValue number;
  number.Type = AMF_NUMBER;
  number.Number = value;
  return number;
}

ScriptDataValue Boolean(bool value) {
  ScriptDataValue flag;
  flag.Type = AMF_BOOLEAN;
  flag.Boolean = value ? 1 : 0;
  return flag;
}

ScriptDataVariable Entry(const OLECHAR* name, ScriptDataValue value) {
  ScriptDataVariable entry;
  entry.Name.SetText(name, 0);
  entry.Value = std::move(value);
  return entry;
}

// Called once for offsets and once for times over the same entries, so element i of one array
// belongs to element i of the other.
template <typename Of>
ScriptDataValue NumberArray(const std::vector<TagPlace>& entries, Of of) {
  ScriptDataValue array;
  array.Type = AMF_STRICT_ARRAY;
  array.Members.reserve(entries.size());
  for (const TagPlace& place : entries) array.Members.push_back(Entry(OLESTR(""), Number(of(place))));
  return array;
}

// The file size and offsets are written as given, so they must already describe the file that will
// hold the grown record.
void AddIndex(ScriptDataValue& record, const MetadataRecord::Index& index) {
  record.AddMember(Entry(OLESTR("hasKeyframes"), Boolean(index.lastKeyFrame.has_value())));
  record.AddMember(Entry(OLESTR("filesize"), Number(index.fileSize)));
  // Without a last key frame the entries are ignored, even if there are some.
  if (!index.lastKeyFrame) return;
  // Milliseconds become seconds: 2500 is written as 2.5.
  record.AddMember(Entry(OLESTR("lastkeyframetimestamp"), Number(*index.lastKeyFrame / 1000.0)));
  ScriptDataValue keyframes;
  keyframes.Type = AMF_OBJECT;
  keyframes.Members.push_back(Entry(OLESTR("filepositions"), NumberArray(index.entries, [](const TagPlace& p) {
                                      return static_cast<double>(p.offset);
                                    })));
  keyframes.Members.push_back(
      Entry(OLESTR("times"), NumberArray(index.entries, [](const TagPlace& p) { return p.timestamp / 1000.0; })));
  record.AddMember(Entry(OLESTR("keyframes"), std::move(keyframes)));
}

}  // namespace

// Names and count fix the body size: 13 bytes for the event name, 5 for the array header, 88 for
// the nine names, 99 for their lengths, types and numbers, and 3 for the end marker make 208.
// Adding or renaming an entry can break the overwrite in place.
ScriptDataValue MetadataRecord::Numbers() const {
  ScriptDataValue record;
  record.AddMember(Entry(OLESTR("duration"), Number(durationSeconds)));
  record.AddMember(Entry(OLESTR("width"), Number(width)));
  record.AddMember(Entry(OLESTR("height"), Number(height)));
  record.AddMember(Entry(OLESTR("videodatarate"), Number(videoDataRate)));
  record.AddMember(Entry(OLESTR("framerate"), Number(frameRate)));
  record.AddMember(Entry(OLESTR("videocodecid"), Number(videoCodecId)));
  record.AddMember(Entry(OLESTR("audiodatarate"), Number(audioDataRate)));
  record.AddMember(Entry(OLESTR("audiodelay"), Number(0.0)));
  record.AddMember(Entry(OLESTR("audiocodecid"), Number(audioCodecId)));
  return record;
}

std::unique_ptr<CFLV_ScriptTree> MetadataRecord::Build() const {
  return std::make_unique<CFLV_ScriptTree>(OLESTR("onMetaData"), Numbers());
}

std::unique_ptr<CFLV_ScriptTree> MetadataRecord::Build(const Index& index) const {
  ScriptDataValue record = Numbers();
  AddIndex(record, index);
  return std::make_unique<CFLV_ScriptTree>(OLESTR("onMetaData"), std::move(record));
}

}  // namespace telo::component

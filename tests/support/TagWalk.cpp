/*
 * Counts the tags of an FLV stream by type and offers each one to a callback; the path overload
 * opens the file and passes it to the stream overload.
 */
#include "support/TagWalk.h"

#include "format/CFLV_Header.h"

namespace telo::test {

TagCounts WalkTags(const OleString& path, const std::function<void(CFLV_TemplateData&)>& visit) {
  CFlashInputStream in;
  if (!in.OpenRead(path.c_str())) return {};
  return WalkTags(in, visit);
}

TagCounts WalkTags(CFlashInputStream& in, const std::function<void(CFLV_TemplateData&)>& visit) {
  TagCounts counts;
  CFLV_Header header;
  counts.headerRead = header.Read(in);
  if (!counts.headerRead) return counts;
  uint32_t previousSize = 0;
  in.ReadField(previousSize, FLV_UI32, 0);
  while (in.Position < in.Length) {
    CFLV_TemplateData tag;
    const int64_t start = in.Position;
    if (!tag.Read(in)) break;
    // A tag without a parsed body counts as other, whatever its type says.
    switch (tag.GetBody() ? tag.GetType() : 0) {
      case 8: ++counts.audio; break;
      case 9: ++counts.video; break;
      case 18: ++counts.script; break;
      default: ++counts.other; break;
    }
    if (visit) visit(tag);
    in.ReadField(previousSize, FLV_UI32, 0);
    // A pass that did not advance the stream would repeat forever, so the walk ends here.
    if (in.Position <= start) break;
  }
  counts.endedCleanly = in.Position == in.Length;
  return counts;
}

}  // namespace telo::test

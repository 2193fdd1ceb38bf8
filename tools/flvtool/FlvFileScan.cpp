/*
 * Walks the first tags of an FLV file and keeps the first onMetaData items, video codec id and
 * sound format it meets. Read drives the loop, Visit fills the result from each tag, and Complete
 * ends the walk early. A file that cannot be opened or parsed throws nothing here: the fields not
 * found just stay empty.
 */
#include "tools/flvtool/FlvFileScan.h"

#include "format/CFLV_AudioData.h"
#include "format/CFLV_Header.h"
#include "format/CFLV_TemplateData.h"
#include "format/CFLV_VideoData.h"
#include "format/CFlashInputStream.h"
#include "tools/flvtool/Utf8.h"

namespace telo::flvtool {
namespace {

constexpr int kTagsLookedAt = 64;

void Visit(CFLV_TemplateData& tag, FlvFileScan& scan) {
  // Type 18 is FLV's script data tag. The items are moved out, which is fine because the tag is
  // discarded after this visit.
  if (tag.GetType() == 18 && !scan.metadata) {
    auto* script = dynamic_cast<CFLV_ScriptData*>(tag.GetBody());
    if (script && script->Name == OLESTR("onMetaData")) scan.metadata = std::move(script->Items);
  }
  // The test is whether a value is present, so a codec id of 0 also counts as found.
  if (auto* video = dynamic_cast<CFLV_VideoData*>(tag.GetBody()); video && !scan.videoCodecId)
    scan.videoCodecId = video->CodecId;
  if (auto* audio = dynamic_cast<CFLV_AudioData*>(tag.GetBody()); audio && !scan.soundFormat)
    scan.soundFormat = audio->SoundFormat;
}

// A file without sound never satisfies this, so its scan runs to the tag limit or the end.
bool Complete(const FlvFileScan& scan) { return scan.metadata && scan.videoCodecId && scan.soundFormat; }

}  // namespace

FlvFileScan FlvFileScan::Read(const std::string& path) {
  FlvFileScan scan;
  CFlashInputStream in;
  const OleString widePath = Utf8ToWide(path);
  if (!in.OpenRead(widePath.c_str())) return scan;
  CFLV_Header header;
  uint32_t previousSize = 0;
  // A 32-bit previous-tag size sits before the first tag and after each one; it is read only to
  // step over it.
  if (!header.Read(in) || !in.ReadField(previousSize, FLV_UI32, 0)) return scan;
  for (int i = 0; i < kTagsLookedAt && in.Position < in.Length; ++i) {
    CFLV_TemplateData tag;
    const int64_t start = in.Position;
    if (!tag.Read(in)) break;
    if (tag.GetBody()) Visit(tag, scan);
    if (Complete(scan)) break;
    in.ReadField(previousSize, FLV_UI32, 0);
    // Stops the loop if a pass did not move the position forward.
    if (in.Position <= start) break;
  }
  return scan;
}

}  // namespace telo::flvtool

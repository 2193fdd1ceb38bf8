#include "tools/flvtool/FlvFileScan.h"

#include "format/CFLV_Header.h"
#include "format/CFLV_TemplateData.h"
#include "format/CFlashInputStream.h"
#include "tools/flvtool/Utf8.h"

namespace telo::flvtool {
namespace {

constexpr int kTagsLookedAt = 64;

void Visit(CFLV_TemplateData& tag, FlvFileScan& scan) {
  if (tag.GetType() == 18 && !scan.metadata) {
    auto* script = dynamic_cast<CFLV_ScriptData*>(tag.GetBody());
    if (script && script->Name == OLESTR("onMetaData")) scan.metadata = std::move(script->Items);
  }
}

}  // namespace

FlvFileScan FlvFileScan::Read(const std::string& path) {
  FlvFileScan scan;
  CFlashInputStream in;
  const OleString widePath = Utf8ToWide(path);
  if (!in.OpenRead(widePath.c_str())) return scan;
  CFLV_Header header;
  uint32_t previousSize = 0;
  if (!header.Read(in) || !in.ReadField(previousSize, FLV_UI32, 0)) return scan;
  for (int i = 0; i < kTagsLookedAt && in.Position < in.Length; ++i) {
    CFLV_TemplateData tag;
    const int64_t start = in.Position;
    if (!tag.Read(in)) break;
    if (tag.GetBody()) Visit(tag, scan);
    if (scan.metadata) break;
    in.ReadField(previousSize, FLV_UI32, 0);
    if (in.Position <= start) break;
  }
  return scan;
}

}  // namespace telo::flvtool

// Walks every tag of an FLV file the way the opening code does: the header, the first
// previous-tag size, then tag after tag with its previous-tag size.
#pragma once

#include <functional>
#include <string>

#include "format/CFLV_TemplateData.h"
#include "format/CFlashInputStream.h"
#include "platform/Text.h"

namespace telo::test {

struct TagCounts {
  bool headerRead = false;
  int audio = 0;
  int video = 0;
  int script = 0;
  int other = 0;
  bool endedCleanly = false;  // the last tag ended exactly at the end of the file
};

// Calls visit for each tag read; stops at the first tag that fails to read.
TagCounts WalkTags(CFlashInputStream& in, const std::function<void(CFLV_TemplateData&)>& visit = {});
// The same over a file; nothing counted when it cannot be opened.
TagCounts WalkTags(const OleString& path, const std::function<void(CFLV_TemplateData&)>& visit = {});

}  // namespace telo::test

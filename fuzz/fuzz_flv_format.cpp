// The container layer over arbitrary bytes, read from memory: header, every tag, every
// script body's items, and a clone and re-size of each body.
#include <cstdint>
#include <memory>

#include "format/CFLV_ScriptData.h"
#include "format/MemorySource.h"
#include "support/TagWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFlashInputStream in;
  if (!in.Open(std::make_unique<MemorySource>(data, size))) return 0;
  telo::test::WalkTags(in, [](CFLV_TemplateData& tag) {
    if (auto* script = dynamic_cast<CFLV_ScriptData*>(tag.GetBody())) {
      const ScriptDataPair* item = nullptr;
      for (int i = 0; i < script->GetItemCount(); ++i) script->GetItem(item, i);
    }
    if (tag.GetBody()) {
      auto copy = tag.Clone();
      (void)copy->GetSize(nullptr);
    }
  });
  return 0;
}

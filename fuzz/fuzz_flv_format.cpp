// The container layer over arbitrary bytes: header, every tag, every script body's items,
// and a clone and re-size of each body.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "format/CFLV_ScriptData.h"
#include "support/TagWalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/dev/shm/fuzz_flv_format." + std::to_string(getpid()) + ".flv";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  telo::test::WalkTags(telo::OleString(path.begin(), path.end()), [](CFLV_TemplateData& tag) {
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

#include "tools/flvtool/CodecCheck.h"

#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/MediaObjects.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {

bool CodecCheck::LibraryHasCodecs() {
  const auto library = MediaObjects::Create<IMediaLibrary>(CLSID_MediaLibrary, "MediaLibrary");
  VARIANT_BOOL hasCodecs = VARIANT_FALSE;
  CheckComCall(library->get_HasCodecs(&hasCodecs), "IMediaLibrary::get_HasCodecs");
  return hasCodecs != VARIANT_FALSE;
}

void CodecCheck::Require(const std::string& command) {
  if (LibraryHasCodecs()) return;
  throw ToolError(ExitCode::kComponent, "flvtool " + command + " needs a media library with codecs, and medialib" +
                                            FLVTOOL_MODULE_SUFFIX +
                                            " beside flvtool has none (it only carries bytes through), so only "
                                            "flvtool info works with it");
}

}  // namespace telo::flvtool

/*
 * Reads a media object's buffer pointer and size into a plain view without copying the bytes.
 */
#include "tools/flvtool/MediaBuffer.h"

#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {

MediaBuffer MediaBuffer::Of(IMediaData* object) {
  BYTE* data = nullptr;
  LONG size = 0;
  CheckComCall(object->get_Buffer(&data), "IMediaData::get_Buffer");
  CheckComCall(object->get_DataSize(&size), "IMediaData::get_DataSize");
  // A null buffer is accepted only with size 0, which gives an empty view.
  if (size < 0 || (size > 0 && !data))
    throw ToolError(ExitCode::kComponent, "a media object has no buffer for its " + std::to_string(size) + " bytes");
  return MediaBuffer{data, static_cast<size_t>(size)};
}

}  // namespace telo::flvtool

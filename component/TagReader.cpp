/*
 * Seeks the one stream to a tag's offset and reads it there; an offset too large for the signed
 * seek fails before the stream moves.
 */
#include "component/TagReader.h"

namespace telo::component {

bool TagReader::ReadAt(uint64_t offset, flv::TagType type, CFLV_TemplateData& tag) {
  if (offset > static_cast<uint64_t>(INT64_MAX)) return false;
  m_stream->Seek(static_cast<int64_t>(offset));
  tag.Read(*m_stream);
  return tag.GetType() == flv::Code(type) && tag.GetBody();
}

}  // namespace telo::component

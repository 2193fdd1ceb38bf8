#include "component/FlvTagWriter.h"

#include <cmath>

#include "format/CFLV_TemplateData.h"

namespace telo::component {

uint32_t FlvTagWriter::Timestamp(double ms) noexcept {
  if (std::isnan(ms)) return 0;
  int64_t whole;
  if (ms >= 9223372036854775807.0) whole = INT64_MAX;
  else if (ms <= -9223372036854775808.0) whole = INT64_MIN;
  else whole = static_cast<int64_t>(ms);
  return static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

bool FlvTagWriter::Write(std::unique_ptr<CFlashObject> body, flv::TagType type, double time) {
  CFLV_TemplateData tag;
  tag.Timestamp = Timestamp(time);
  tag.SetBody(std::move(body), flv::Code(type));
  // A tag refused whole (a body too large for the size field) leaves no size behind either.
  if (!tag.Write(m_stream)) return false;
  return m_stream.WriteField(static_cast<uint32_t>(tag.GetSize(&m_stream)), FLV_UI32, 0);
}

}  // namespace telo::component

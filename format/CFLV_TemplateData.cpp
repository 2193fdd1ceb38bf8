/*
 * Reads and writes one FLV tag, its header here and its data through the body object. When
 * reading, the type byte selects the body class, and the declared size is handed to the body
 * before it parses. When writing, the size comes from the body's GetSize, not from DataSize, which
 * only records what was last read.
 */
#include "format/CFLV_TemplateData.h"

#include <utility>

#include "format/CFLV_AudioData.h"
#include "format/CFLV_ScriptData.h"
#include "format/CFLV_VideoData.h"
#include "format/CFlashInputStream.h"
#include "format/CFlashOutputStream.h"
#include "format/FlvConstants.h"
#include "platform/Text.h"

namespace {

using telo::flv::Code;
using telo::flv::TagType;
constexpr int32_t kAudioTag = Code(TagType::Audio);
constexpr int32_t kVideoTag = Code(TagType::Video);
constexpr int32_t kScriptTag = Code(TagType::Script);

// Null for an unknown type is no error: Read then steps over the data.
std::unique_ptr<CFlashObject> NewBody(uint32_t type) {
  switch (type) {
    case kAudioTag: return std::make_unique<CFLV_AudioData>();
    case kVideoTag: return std::make_unique<CFLV_VideoData>();
    case kScriptTag: return std::make_unique<CFLV_ScriptData>();
    default: return nullptr;
  }
}

// The tag type a body's name stands for, or fallback for a name that is not a body's.
int32_t TypeOfBody(const CFlashObject& body, int32_t fallback) {
  // The strings must match what the bodies' GetName returns. CFLV_ScriptData and CFLV_ScriptTree
  // share one name, so both map to the script type.
  const telo::UniqueBstr name = body.GetName();
  const telo::OleString text(name.get(), name.length());
  if (text == OLESTR("Script Data")) return kScriptTag;
  if (text == OLESTR("Audio Data")) return kAudioTag;
  if (text == OLESTR("Video Data")) return kVideoTag;
  return fallback;
}

}  // namespace

telo::UniqueBstr CFLV_TemplateData::GetName() const { return telo::UniqueBstr::Copy(OLESTR("Template Data")); }

std::unique_ptr<CFlashObject> CFLV_TemplateData::Clone() const {
  auto copy = std::make_unique<CFLV_TemplateData>();
  copy->DeclaredSize = DeclaredSize;
  copy->TagType = TagType;
  copy->Timestamp = Timestamp;
  copy->DataSize = DataSize;
  if (m_body) copy->m_body = m_body->Clone();
  return copy;
}

int32_t CFLV_TemplateData::GetSize(CFlashOutputStream* stream) const {
  return m_body ? m_body->GetSize(stream) + kHeaderSize : 0;
}

bool CFLV_TemplateData::Write(CFlashOutputStream& stream) {
  if (!m_body) return false;
  const int32_t bodySize = m_body->GetSize(&stream);
  if (bodySize < 0 || bodySize > kMaxDataSize) return false;
  stream.WriteField(TagType, FLV_UI8, 0);
  stream.WriteField(bodySize, FLV_UI24, 0);
  // The low 24 bits go first and the top byte follows: 0x01020304 is written as 02 03 04, then 01.
  stream.WriteField(Timestamp & 0xFFFFFFu, FLV_UI24, 0);
  stream.WriteField(static_cast<uint8_t>(Timestamp >> 24), FLV_UI8, 0);
  stream.WriteField(0u, FLV_UI24, 0);  // stream id
  return m_body->Write(stream);
}

bool CFLV_TemplateData::Read(CFlashInputStream& stream) {
  // Dropped before the first field is read, so the old body is gone even when the read fails.
  m_body.reset();
  uint32_t type = 0;
  if (!stream.ReadField(type, FLV_UI8, 0)) return false;
  m_body = NewBody(type);
  if (m_body) TagType = static_cast<int32_t>(type);  // an unknown type keeps the old one
  uint32_t dataSize = 0;
  if (!stream.ReadField(dataSize, FLV_UI24, 0)) return false;
  DataSize = static_cast<int32_t>(dataSize);  // 24 bits: never negative
  if (!stream.ReadField(Timestamp, FLV_UI24, 0)) return false;
  uint8_t extended = 0;
  stream.ReadField(extended, FLV_UI8, 0);
  if (extended) Timestamp |= static_cast<uint32_t>(extended) << 24;
  stream.Skip(FLV_UI24);  // stream id
  if (m_body) {
    // Must precede the body's Read, which has no other way to learn where its data ends.
    m_body->DeclaredSize = DataSize;
    return m_body->Read(stream);
  }
  // The previous-tag size after the data is the caller's to read.
  stream.Seek(stream.Position + int64_t{DataSize});
  return true;
}

std::unique_ptr<CFlashObject> CFLV_TemplateData::SetBody(std::unique_ptr<CFlashObject> body, int32_t type) {
  // Has to run before the swap, after which body holds the old object. Passing null resets the
  // type to script.
  TagType = body ? TypeOfBody(*body, type) : kScriptTag;
  std::swap(m_body, body);
  return body;
}

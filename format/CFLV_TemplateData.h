// One FLV tag: the 11-byte tag header and the typed body it owns.
#pragma once

#include "format/CFlashObject.h"

class CFLV_TemplateData : public CFlashObject {
 public:
  static constexpr int32_t kHeaderSize = 11;
  static constexpr int32_t kMaxDataSize = 0xFFFFFF;  // the 24-bit size field

  CFLV_TemplateData() = default;
  CFLV_TemplateData(const CFLV_TemplateData&) = delete;
  CFLV_TemplateData& operator=(const CFLV_TemplateData&) = delete;

  telo::UniqueBstr GetName() const override;
  std::unique_ptr<CFlashObject> Clone() const override;
  // Tag header plus body, the value written as the previous-tag size; 0 without a body.
  int32_t GetSize(CFlashOutputStream* stream) const override;
  // Fails, writing nothing, without a body or with one too large for the size field.
  bool Write(CFlashOutputStream& stream) override;
  // Replaces the body; a tag of an unknown type is skipped and leaves no body.
  bool Read(CFlashInputStream& stream) override;

  int32_t GetType() const { return TagType; }
  CFlashObject* GetBody() const { return m_body.get(); }  // the tag keeps ownership
  // Takes body over and sets TagType from its name (type when the name is not a body's).
  // Returns the body it replaces, now the caller's; with no body it only detaches.
  std::unique_ptr<CFlashObject> SetBody(std::unique_ptr<CFlashObject> body, int32_t type);

  int32_t TagType = 18;    // 8 audio, 9 video, 18 script data
  uint32_t Timestamp = 0;  // milliseconds, the extended byte as bits 24-31
  int32_t DataSize = 0;    // body bytes the tag header declared, as last read

 private:
  std::unique_ptr<CFlashObject> m_body;
};

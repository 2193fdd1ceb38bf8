// An audio or video tag body: one header byte, then the payload bytes.
#pragma once

#include <cstdint>

#include "format/CFlashObject.h"

class CFLV_MediaData : public CFlashObject {
 public:
  CFLV_MediaData() = default;
  // Deep copy: the copy owns its own payload block; raises E_OUTOFMEMORY.
  CFLV_MediaData(const CFLV_MediaData& other);
  CFLV_MediaData& operator=(const CFLV_MediaData&) = delete;

  int32_t GetSize(CFlashOutputStream* stream) const override;
  bool Write(CFlashOutputStream& stream) override;
  bool Read(CFlashInputStream& stream) override;

  // The payload is read through these: the pointer, its length and the owned block's
  // size change together, only through Read, AttachPayload and copying.
  const BYTE* Payload() const { return m_payload; }
  int32_t PayloadLength() const { return m_length; }
  // Size of the owned block; 0 while the payload is borrowed or absent.
  int32_t PayloadCapacity() const { return static_cast<int32_t>(m_owned.size()); }

  // The header byte as Read found it, whatever its fields kept of it (0 before a read).
  uint8_t HeaderByteRead() const { return m_headerRead; }

  // Borrows the writer's buffer, which must outlive the body; the body never frees it.
  void AttachPayload(const BYTE* data, int32_t length) noexcept;

 protected:
  virtual void SetHeaderByte(uint8_t value) = 0;
  virtual uint8_t HeaderByte() const = 0;

 private:
  bool Reserve(int32_t count) noexcept;

  telo::HeapBlock m_owned;           // the block Read or copying allocated
  const BYTE* m_payload = nullptr;   // m_owned.get(), a borrowed buffer, or null
  int32_t m_length = 0;
  uint8_t m_headerRead = 0;
};

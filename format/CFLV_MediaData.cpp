#include "format/CFLV_MediaData.h"

#include <algorithm>
#include <cstring>

#include "format/CFlashInputStream.h"
#include "format/CFlashOutputStream.h"

CFLV_MediaData::CFLV_MediaData(const CFLV_MediaData& other) : CFlashObject(other), m_headerRead(other.m_headerRead) {
  if (other.m_length == 0) return;
  const size_t bytes = static_cast<size_t>(other.m_length);
  if (!m_owned.Allocate(bytes)) telo::ThrowOutOfMemory();
  std::memcpy(m_owned.get(), other.m_payload, bytes);
  m_payload = m_owned.get();
  m_length = other.m_length;
}

int32_t CFLV_MediaData::GetSize(CFlashOutputStream*) const { return m_length + 1; }

bool CFLV_MediaData::Write(CFlashOutputStream& stream) {
  stream.WriteField(HeaderByte(), FLV_UI8, 0);
  static const BYTE kNoBytes = 0;  // the file call wants a buffer even for an empty payload
  DWORD written = 0;
  return stream.WriteBlock(m_payload ? m_payload : &kNoBytes, static_cast<DWORD>(m_length), written);
}

bool CFLV_MediaData::Read(CFlashInputStream& stream) {
  uint8_t header = 0;
  if (!stream.ReadField(header, FLV_UI8, 0)) return false;
  m_headerRead = header;
  SetHeaderByte(header);
  // The declared size counts the header byte, so anything below 1 is a broken tag.
  if (DeclaredSize < 1) return false;
  const int32_t count = DeclaredSize - 1;
  if (count == 0) {
    m_length = 0;
    return true;
  }
  if (!Reserve(count)) return false;
  DWORD obtained = 0;
  const bool ok = stream.ReadBytes(m_owned.get(), static_cast<DWORD>(count), obtained);
  m_length = static_cast<int32_t>(obtained);  // short when the file ends inside the tag
  return ok;
}

void CFLV_MediaData::AttachPayload(const BYTE* data, int32_t length) noexcept {
  m_owned.reset();
  m_payload = data;
  m_length = data && length > 0 ? length : 0;
}

// Grows to twice the need so that a run of similar tags reuses one block; never shrinks.
bool CFLV_MediaData::Reserve(int32_t count) noexcept {
  if (count <= PayloadCapacity()) return true;
  const int64_t capacity = std::min<int64_t>(2 * int64_t{count}, INT32_MAX);
  m_payload = nullptr;  // a borrowed buffer is dropped, an owned one freed by Allocate
  m_length = 0;
  if (!m_owned.Allocate(static_cast<size_t>(capacity))) return false;
  m_payload = m_owned.get();
  return true;
}

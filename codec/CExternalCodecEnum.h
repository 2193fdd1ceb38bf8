// The Video for Windows video compressors of this machine that take uncompressed 24-bit
// frames, listed once when the list is built; codecs are opened only to ask them.
#pragma once

#include <vector>

#include "platform/Resources.h"
#include "platform/win.h"

namespace telo::codec {

struct CodecEntry {
  DWORD FourCC;  // as the codec reports it, first character in the low byte
  UniqueBstr Description;
  UniqueBstr Driver;
};

class CExternalCodecEnum {
 public:
  static constexpr DWORD kUncompressed = 0x20424944;  // "DIB "

  // Raises HResultError(E_OUTOFMEMORY) when a record cannot be stored.
  CExternalCodecEnum();
  CExternalCodecEnum(const CExternalCodecEnum&) = delete;
  CExternalCodecEnum& operator=(const CExternalCodecEnum&) = delete;
  virtual ~CExternalCodecEnum() = default;

  // Exact comparison: all four bytes, letter case included.
  bool HasCodec(DWORD fourcc) const noexcept;
  const std::vector<CodecEntry>& Entries() const noexcept { return m_entries; }

 private:
  void Consider(ICINFO& info);
  void Append(DWORD fourcc, const WCHAR* description, size_t descriptionCapacity, const WCHAR* driver,
              size_t driverCapacity);

  std::vector<CodecEntry> m_entries;
};

}  // namespace telo::codec

/*
 * Walks the system's video compressors by index while the object is constructed, opens each in
 * query mode and keeps those that pass the exclusion, duplicate and 24-bit RGB checks. A fixed
 * uncompressed entry, which needs no driver, goes in first, so a constructed list is never empty.
 * Later candidates are checked against what is already stored, so the first codec to report a code
 * wins. The strings are copied into the entries and each codec is closed before its entry is
 * added.
 */
#include "codec/CExternalCodecEnum.h"

#include <iterator>
#include <new>

namespace telo::codec {
namespace {

static_assert(sizeof(ICINFO) == 568, "codecs are asked with the Win32 ICINFO");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the query format is the 40-byte header");

constexpr DWORD Fourcc(char a, char b, char c, char d) {
  return static_cast<DWORD>(static_cast<BYTE>(a)) | static_cast<DWORD>(static_cast<BYTE>(b)) << 8 |
         static_cast<DWORD>(static_cast<BYTE>(c)) << 16 | static_cast<DWORD>(static_cast<BYTE>(d)) << 24;
}

// Works on each byte in place, so digits and byte order stay: 'mp43', 0x3334706D, becomes
// 0x3334504D.
DWORD UpperAscii(DWORD fourcc) {
  DWORD upper = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    BYTE c = static_cast<BYTE>(fourcc >> shift);
    if (c >= 'a' && c <= 'z') c = static_cast<BYTE>(c - 0x20);
    upper |= static_cast<DWORD>(c) << shift;
  }
  return upper;
}

// Codecs the component never offers, whatever letter case they report.
bool IsExcluded(DWORD fourcc) {
  const DWORD upper = UpperAscii(fourcc);
  return upper == Fourcc('M', 'P', '4', '3') || upper == Fourcc('M', 'P', 'G', '4') ||
         upper == Fourcc('T', 'S', 'C', 'C');
}

// Asked with no frame size: a codec that needs one to answer is left out.
bool CompressesRgb24(HIC hic) {
  BITMAPINFOHEADER input = {};
  input.biSize = sizeof(BITMAPINFOHEADER);
  input.biPlanes = 1;
  input.biBitCount = 24;
  input.biCompression = BI_RGB;
  // The zero stands for the output format: the codec is asked whether it takes this input at all,
  // whatever it would produce.
  return ICSendMessage(hic, ICM_COMPRESS_QUERY, reinterpret_cast<DWORD_PTR>(&input), 0) == ICERR_OK;
}

// A codec need not terminate its strings; they end at the end of their field.
UINT BoundedLength(const WCHAR* text, size_t capacity) {
  // The bound is tested before the character is read, so a full 128-character field without a
  // terminator gives 128.
  UINT chars = 0;
  while (chars < capacity && text[chars] != 0) ++chars;
  return chars;
}

}  // namespace

CExternalCodecEnum::CExternalCodecEnum() {
  static const WCHAR kUncompressedText[] = OLESTR("Uncompressed");
  static const WCHAR kNoDriver[] = OLESTR("");
  // std::size counts the terminator, 13 here, but BoundedLength stops at it and 12 characters are
  // stored.
  Append(kUncompressed, kUncompressedText, std::size(kUncompressedText), kNoDriver, std::size(kNoDriver));
  ICINFO info = {};
  for (DWORD i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i) Consider(info);
}

bool CExternalCodecEnum::HasCodec(DWORD fourcc) const noexcept {
  for (const CodecEntry& entry : m_entries) {
    if (entry.FourCC == fourcc) return true;
  }
  return false;
}

void CExternalCodecEnum::Consider(ICINFO& info) {
  UniqueHic hic(ICOpen(info.fccType, info.fccHandler, ICMODE_QUERY));
  if (!hic || info.fccType != ICTYPE_VIDEO) return;
  // The answer does not matter: the structure is read as the codec left it.
  ICGetInfo(hic.get(), &info, sizeof(info));
  // Read only after ICGetInfo, since the codec may report another code than the one it was listed
  // and opened under.
  const DWORD fourcc = info.fccHandler;
  if (IsExcluded(fourcc) || HasCodec(fourcc) || !CompressesRgb24(hic.get())) return;
  hic.reset();
  Append(fourcc, info.szDescription, std::size(info.szDescription), info.szDriver, std::size(info.szDriver));
}

void CExternalCodecEnum::Append(DWORD fourcc, const WCHAR* description, size_t descriptionCapacity,
                                const WCHAR* driver, size_t driverCapacity) {
  CodecEntry entry{fourcc,
                   UniqueBstr::CopyLength(description, BoundedLength(description, descriptionCapacity)),
                   UniqueBstr::CopyLength(driver, BoundedLength(driver, driverCapacity))};
  try {
    // Only the vector's growth can raise bad_alloc here; it is turned into the HResultError that
    // the constructor promises.
    m_entries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  }
}

}  // namespace telo::codec

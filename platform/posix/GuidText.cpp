/*
 * Converts GUIDs to and from their braced text form. GuidFromString is the shared parser:
 * IIDFromString accepts nothing but that form or null, while CLSIDFromString falls back to a
 * registry lookup when parsing fails. In the other direction StringFromGUID2 writes into the
 * caller's buffer, and StringFromCLSID allocates one for it.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "ComRuntime.h"

namespace telo::posix {

namespace {

int HexDigit(OLECHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[pos]; stops at the terminator like OLE's parser.
bool ReadHex(LPCOLESTR text, size_t pos, int digits, uint32_t& value) {
  value = 0;
  for (int i = 0; i < digits; ++i) {
    const int d = HexDigit(text[pos + static_cast<size_t>(i)]);
    if (d < 0) return false;
    // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 0x1F. Eight digits
    // fill the 32 bits exactly.
    value = (value << 4) | static_cast<uint32_t>(d);
  }
  return true;
}

}  // namespace

bool GuidFromString(LPCOLESTR text, GUID* guid) {
  // Text that does not begin with a brace zeroes the result, but only null counts as success.
  if (!text || text[0] != u'{') {
    std::memset(guid, 0, sizeof *guid);
    return !text;
  }
  uint32_t v;
  // The order of the tests matters: text[9] is read only after eight digits were found before it,
  // so short input is never read past its terminator.
  if (!ReadHex(text, 1, 8, v) || text[9] != u'-') return false;
  guid->Data1 = v;
  if (!ReadHex(text, 10, 4, v) || text[14] != u'-') return false;
  guid->Data2 = static_cast<uint16_t>(v);
  if (!ReadHex(text, 15, 4, v) || text[19] != u'-') return false;
  guid->Data3 = static_cast<uint16_t>(v);
  size_t pos = 20;
  for (int i = 0; i < 8; ++i, pos += 2) {
    // Bytes 0 and 1 take positions 20 to 23; the hyphen at 24 is stepped over, and the other six
    // run from 25 to 36, leaving the brace at 37.
    if (i == 2 && text[pos++] != u'-') return false;
    if (!ReadHex(text, pos, 2, v)) return false;
    guid->Data4[i] = static_cast<uint8_t>(v);
  }
  return text[37] == u'}' && text[38] == 0;
}

}  // namespace telo::posix

using telo::posix::GuidFromString;
using telo::posix::kGuidChars;

extern "C" {

int WINAPI StringFromGUID2(REFGUID guid, LPOLESTR text, int chars) {
  // A short buffer is left untouched and reported as 0; success returns 39, which counts the
  // terminator.
  if (!text || chars < kGuidChars) return 0;
  char ascii[kGuidChars];
  std::snprintf(ascii, sizeof ascii, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  for (int i = 0; i < kGuidChars; ++i) text[i] = static_cast<OLECHAR>(ascii[i]);
  return kGuidChars;
}

// The caller owns the string and frees it with CoTaskMemFree.
HRESULT WINAPI StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc(kGuidChars * sizeof(OLECHAR)));
  if (!*text) return E_OUTOFMEMORY;
  StringFromGUID2(clsid, *text, kGuidChars);
  return S_OK;
}

HRESULT WINAPI StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }

// A string that is no GUID may still be a ProgID.
HRESULT WINAPI CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!clsid) return E_INVALIDARG;
  if (GuidFromString(text, clsid)) return S_OK;
  CLSID found;
  const HRESULT hr = telo::posix::ClassFromRegistry(text, &found);
  if (SUCCEEDED(hr)) *clsid = found;
  return hr;
}

HRESULT WINAPI IIDFromString(LPCOLESTR text, LPIID iid) {
  if (!text) {
    std::memset(iid, 0, sizeof *iid);
    return S_OK;
  }
  // Wrong length and wrong form give different errors: 37 characters return E_INVALIDARG, 38 with
  // a bad digit return CO_E_IIDSTRING.
  if (std::char_traits<OLECHAR>::length(text) + 1 != kGuidChars) return E_INVALIDARG;
  if (text[0] != u'{') return CO_E_IIDSTRING;
  return GuidFromString(text, iid) ? S_OK : CO_E_IIDSTRING;
}

}  // extern "C"

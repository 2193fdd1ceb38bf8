/*
 * Builds and frees the length-prefixed strings behind BSTR, and manages what a VARIANT owns. The
 * string allocation calls all end in one allocator that writes the prefix, and freeing or
 * measuring a string steps back to that prefix. VariantClear releases a value according to its
 * type tag and resets it to empty. VariantCopy clears the destination first, then duplicates
 * strings and adds a reference to interfaces. Both read the tag, so a VARIANT has to be
 * initialised before it reaches either.
 */
#include "OleAuto.h"

#include <cstdlib>
#include <cstring>
#include <string>

// A BSTR points just past a 4-byte byte count and is followed by a zero character,
// exactly as OLE Automation lays it out; hosts may rely on both.
namespace {

constexpr size_t kPrefix = sizeof(uint32_t);

BSTR AllocateBytes(UINT bytes) {
  if (bytes > 0x7FFFFFF0u) return nullptr;
  // The byte count, the data, and a two-byte terminator (three for odd byte lengths).
  char* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR) + 1));
  if (!block) return nullptr;
  const uint32_t count = bytes;
  std::memcpy(block, &count, kPrefix);
  std::memset(block + kPrefix + bytes, 0, sizeof(OLECHAR) + 1);
  return reinterpret_cast<BSTR>(block + kPrefix);
}

char* BlockOf(BSTR text) { return reinterpret_cast<char*>(text) - kPrefix; }

}  // namespace

extern "C" {

BSTR WINAPI SysAllocStringLen(const OLECHAR* text, UINT chars) {
  // Keeps the doubling below within range: 0x3FFFFFF0 characters become 0x7FFFFFE0 bytes.
  if (chars > 0x3FFFFFF0u) return nullptr;
  BSTR s = AllocateBytes(chars * static_cast<UINT>(sizeof(OLECHAR)));
  // With null text only the terminator is set; the caller fills in the characters.
  if (s && text) std::memcpy(s, text, chars * sizeof(OLECHAR));
  return s;
}

BSTR WINAPI SysAllocString(LPCOLESTR text) {
  if (!text) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(std::char_traits<OLECHAR>::length(text)));
}

BSTR WINAPI SysAllocStringByteLen(LPCSTR bytes, UINT length) {
  BSTR s = AllocateBytes(length);
  if (s && bytes) std::memcpy(s, bytes, length);
  return s;
}

void WINAPI SysFreeString(BSTR text) {
  if (text) std::free(BlockOf(text));
}

UINT WINAPI SysStringByteLen(BSTR text) {
  if (!text) return 0;
  uint32_t count;
  std::memcpy(&count, BlockOf(text), kPrefix);
  return count;
}

UINT WINAPI SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

void WINAPI VariantInit(VARIANTARG* v) {
  std::memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

HRESULT WINAPI VariantClear(VARIANTARG* v) {
  if (!v) return E_INVALIDARG;
  // A by-reference value belongs to someone else, so only the tag and pointer are dropped.
  if (!(v->vt & VT_BYREF)) {
    switch (v->vt) {
      case VT_BSTR: SysFreeString(v->bstrVal); break;
      case VT_UNKNOWN:
      case VT_DISPATCH:
        // IDispatch derives from IUnknown at offset 0.
        if (v->punkVal) v->punkVal->Release();
        break;
      default:
        if (v->vt & VT_ARRAY) {
          const HRESULT hr = SafeArrayDestroy(v->parray);
          // A locked array stays in the variant with its tag, so the caller can unlock it and
          // clear again.
          if (FAILED(hr)) return hr;
        }
        break;
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT WINAPI VariantCopy(VARIANTARG* dest, const VARIANTARG* source) {
  if (!dest || !source) return E_INVALIDARG;
  // Clearing dest would otherwise free the very value about to be copied.
  if (dest == source) return S_OK;
  // Refused before dest is cleared, so dest keeps its old value.
  if ((source->vt & VT_ARRAY) && !(source->vt & VT_BYREF)) return DISP_E_BADVARTYPE;
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  *dest = *source;
  if (source->vt & VT_BYREF) return S_OK;
  switch (source->vt) {
    case VT_BSTR:
      if (source->bstrVal) {
        // Copying by byte count keeps embedded zeros and odd lengths.
        dest->bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source->bstrVal),
                                              SysStringByteLen(source->bstrVal));
        if (!dest->bstrVal) {
          VariantInit(dest);
          return E_OUTOFMEMORY;
        }
      }
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
      // The struct assignment duplicated the pointer, so dest needs its own reference for its
      // later Release.
      if (dest->punkVal) dest->punkVal->AddRef();
      break;
    default: break;
  }
  return S_OK;
}

}  // extern "C"

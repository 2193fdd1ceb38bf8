// GUIDs and the macros that declare and define them, spelled as mingw-w64 spells them so
// that widl's output and `__uuidof(IFoo)` compile the same way on both platforms.
#pragma once

#include "WinTypes.h"

// 16 bytes without padding: 4 + 2 + 2 + 8. The first three fields are numbers in the machine's
// byte order, while Data4 is plain bytes in the order the text form shows them.
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef GUID* LPGUID;
typedef const GUID* LPCGUID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
typedef const GUID& REFGUID;

inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool InlineIsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)

#ifndef EXTERN_C
#define EXTERN_C extern "C"
#endif
// selectany folds duplicate definitions at link time; a weak definition does the same in ELF.
#define DECLSPEC_SELECTANY __attribute__((weak))
// Expands to nothing, so a type gets its IID for __uuidof from __CRT_UUID_DECL alone.
#define DECLSPEC_UUID(x)
#define DECLSPEC_NOVTABLE

#ifdef DEFINE_GUID
#undef DEFINE_GUID
#endif
#ifdef INITGUID
// With INITGUID defined before inclusion the macro emits the constant itself, weakly, so several
// such sources can link together.
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  EXTERN_C const GUID DECLSPEC_SELECTANY name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
#else
// Otherwise it only declares the name and drops the numbers; some linked object must supply the
// definition.
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) EXTERN_C const GUID name
#endif
// Fills in the tail shared by OLE's own ids: 0x00020400, 0, 0 becomes
// 00020400-0000-0000-C000-000000000046, the value of IID_IDispatch.
#define DEFINE_OLEGUID(name, l, w1, w2) DEFINE_GUID(name, l, w1, w2, 0xc0, 0, 0, 0, 0, 0, 0, 0x46)

// __uuidof through templates, exactly as mingw-w64's _mingw.h emulates it.
extern "C++" {
// Declared without a general definition, so __uuidof on a type that has no __CRT_UUID_DECL fails
// to build.
template <typename T>
struct __mingw_uuidof_s;
template <typename T>
constexpr const GUID& __mingw_uuidof();
}
// Specialises for both the type and a pointer to it. The value is a static member, so the returned
// reference stays valid for the whole program.
#define __CRT_UUID_DECL(type, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  extern "C++" {                                                       \
  template <>                                                          \
  struct __mingw_uuidof_s<type> {                                      \
    static constexpr IID __uuid_inst = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}; \
  };                                                                   \
  template <>                                                          \
  constexpr const GUID& __mingw_uuidof<type>() {                       \
    return __mingw_uuidof_s<type>::__uuid_inst;                        \
  }                                                                    \
  template <>                                                          \
  constexpr const GUID& __mingw_uuidof<type*>() {                      \
    return __mingw_uuidof_s<type>::__uuid_inst;                        \
  }                                                                    \
  }
// __typeof accepts an expression as well as a type, so a variable of type IDispatch* yields the
// IID of IDispatch.
#define __uuidof(type) __mingw_uuidof<__typeof(type)>()

DEFINE_GUID(GUID_NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL
#define REFIID_NULL (&IID_NULL)

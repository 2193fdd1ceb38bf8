// What the COM runtime's parts share inside the stand-in; not part of its interface.
#pragma once

#include <cstdint>
#include <string>

#include "ObjBase.h"
#include "WinRegistry.h"

namespace telo::posix {

// A GUID in registry form is 38 characters and a terminator.
constexpr int kGuidChars = 39;

// The identity of the calling thread's apartment, or of the process's multithreaded
// apartment for a thread that joined none; 0 when COM is not initialised for it.
uint64_t CurrentApartment();

// The class object registered for clsid in an apartment, with a new reference, or null.
IUnknown* FindRegisteredClass(uint64_t apartment, REFCLSID clsid, DWORD context);
// Revokes every class object an apartment registered; it is going away.
void RevokeApartmentClasses(uint64_t apartment);

// The default value of root\path as RegQueryValueW reads it: a key without one reads as
// an empty string. Returns the registry's status.
LSTATUS ReadDefaultString(HKEY root, const std::u16string& path, std::u16string& value);

// Opens HKCR\CLSID\{clsid}\subKey for reading: REGDB_E_CLASSNOTREG without the class
// key, REGDB_E_KEYMISSING without the subkey, as OLE reports them.
HRESULT OpenClassKey(REFCLSID clsid, const char16_t* subKey, HKEY* key);

// The class a ProgID (or any HKCR key with a CLSID subkey) names; CO_E_CLASSSTRING if none.
HRESULT ClassFromRegistry(LPCOLESTR progId, CLSID* clsid);

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" as OLE does; a null string is GUID_NULL.
bool GuidFromString(LPCOLESTR text, GUID* guid);

}  // namespace telo::posix

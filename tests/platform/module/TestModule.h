// What the platform tests' small loadable module offers: a DllMain that keeps count, a
// string table and one class served through DllGetClassObject.
#pragma once

#include "TestModuleIds.h"
#include "platform/win.h"

// {3C1F1E9A-6B0E-4C64-9A27-5D3E7C1B2A40}: the class the module serves.
constexpr CLSID CLSID_TeloTestModuleThing = {0x3c1f1e9a, 0x6b0e, 0x4c64,
                                             {0x9a, 0x27, 0x5d, 0x3e, 0x7c, 0x1b, 0x2a, 0x40}};

// The module's exports, looked up by name.
typedef LONG (*TestModuleAttachesProc)();                // DLL_PROCESS_ATTACH calls so far
typedef HINSTANCE (*TestModuleInstanceProc)();           // what DllMain was handed
typedef void (*TestModuleWatchDetachProc)(LONG* count);  // incremented on DLL_PROCESS_DETACH
typedef LONG (*TestModuleObjectsProc)();                 // objects alive

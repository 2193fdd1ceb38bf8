/*
 * Lists the steps that register and unregister this module, built from the shared registry
 * helpers. Registration writes the AppID entries, then each class, then the type library; removal
 * takes the classes first and the AppID entries last. Nothing is rolled back, so a failure leaves
 * the earlier steps in place.
 */
#include "server/Registration.h"

#include "TeloFLVFile3.h"
#include "server/RegistrationSteps.h"
#include "server/ServerClasses.h"

namespace telo::server {
namespace {

// The type library's GUID also serves as the module's AppID.
const ModuleKeys kModuleKeys{&LIBID_TeloFLVFile3, LIBID_TeloFLVFile3, OLESTR("apartment")};

ClassKeys KeysOf(const ServerClass& entry) {
  return {entry.clsid, entry.progId, entry.versionIndependentProgId, entry.friendlyName};
}

// Writes two entries under AppID: the GUID key, named after the module, and a key for the module's
// file name whose AppID value leads back to that GUID.
HRESULT RegisterModuleEntries() {
  const WString appId = GuidString(LIBID_TeloFLVFile3);
  UniqueRegKey appIdRoot;
  TELO_RETURN_IF_FAILED(CreateKey(HKEY_CLASSES_ROOT, OLESTR("AppID"), appIdRoot));
  TELO_RETURN_IF_FAILED(WriteKey(appIdRoot.get(), appId, kModuleName));
  UniqueRegKey moduleKey;
  TELO_RETURN_IF_FAILED(CreateKey(appIdRoot.get(), kModuleFileName, moduleKey));
  return SetString(moduleKey.get(), OLESTR("AppID"), appId);
}

HRESULT UnregisterModuleEntries() {
  UniqueRegKey appIdRoot;
  // CreateKey opens the key if it exists, so a missing AppID root is created rather than reported
  // as a failure.
  TELO_RETURN_IF_FAILED(CreateKey(HKEY_CLASSES_ROOT, OLESTR("AppID"), appIdRoot));
  TELO_RETURN_IF_FAILED(DeleteTree(appIdRoot.get(), GuidString(LIBID_TeloFLVFile3)));
  return DeleteTree(appIdRoot.get(), kModuleFileName);
}

HRESULT Register() {
  const WString modulePath = ModulePath();
  TELO_RETURN_IF_FAILED(RegisterModuleEntries());
  for (const ServerClass& entry : ServerClasses())
    TELO_RETURN_IF_FAILED(RegisterClassKeys(KeysOf(entry), kModuleKeys, modulePath));
  return RegisterModuleTypeLibrary(modulePath);
}

HRESULT Unregister() {
  const WString modulePath = ModulePath();
  for (const ServerClass& entry : ServerClasses()) TELO_RETURN_IF_FAILED(UnregisterClassKeys(KeysOf(entry)));
  TELO_RETURN_IF_FAILED(UnregisterModuleTypeLibrary(modulePath));
  return UnregisterModuleEntries();
}

}  // namespace

HRESULT RegisterServer() noexcept { return RunRegistration(Register); }

HRESULT UnregisterServer() noexcept { return RunRegistration(Unregister); }

}  // namespace telo::server

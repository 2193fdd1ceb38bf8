/*
 * Registers and unregisters the library's COM classes and its type library. Register and
 * Unregister walk the MediaLibClasses table, and the two public functions pass them to
 * server::RunRegistration to be run.
 */
#include "medialib/module/MediaLibRegistration.h"

#include "TeloMedia.h"
#include "medialib/module/MediaLibClasses.h"
#include "server/RegistrationSteps.h"

namespace telo::medialib {
namespace {

using server::ClassKeys;
using server::WString;

// Hosts call the library's objects from any apartment; no AppID, as nothing runs out of process.
const server::ModuleKeys kModuleKeys{nullptr, LIBID_TeloMedia, OLESTR("Both")};

ClassKeys KeysOf(const MediaLibClass& entry) {
  return {entry.clsid, entry.progId, entry.versionIndependentProgId, entry.friendlyName};
}

// The type library comes last, so a class that fails ends the run before it is touched. The module
// path is fetched once and serves every step.
HRESULT Register() {
  const WString modulePath = server::ModulePath();
  for (const MediaLibClass& entry : MediaLibClasses())
    TELO_RETURN_IF_FAILED(server::RegisterClassKeys(KeysOf(entry), kModuleKeys, modulePath));
  return server::RegisterModuleTypeLibrary(modulePath);
}

// Takes the classes in the same order as Register, and likewise stops at the first failure.
HRESULT Unregister() {
  for (const MediaLibClass& entry : MediaLibClasses())
    TELO_RETURN_IF_FAILED(server::UnregisterClassKeys(KeysOf(entry)));
  return server::UnregisterModuleTypeLibrary(server::ModulePath());
}

}  // namespace

HRESULT RegisterMediaLibrary() noexcept { return server::RunRegistration(Register); }

HRESULT UnregisterMediaLibrary() noexcept { return server::RunRegistration(Unregister); }

}  // namespace telo::medialib

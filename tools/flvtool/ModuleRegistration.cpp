/*
 * Finds the program's own folder, loads the COM server modules from it and calls each one's
 * DllRegisterServer. Any step that fails ends in a ToolError with the setup exit code, so a module
 * that cannot be loaded stops the ones after it.
 */
#include "tools/flvtool/ModuleRegistration.h"

#include <vector>

#include "platform/win.h"
#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/ToolError.h"
#include "tools/flvtool/Utf8.h"

namespace telo::flvtool {
namespace {

using RegisterEntry = HRESULT(WINAPI*)();

[[noreturn]] void SetupError(const std::string& message, HRESULT hr = S_OK) {
  throw ToolError(ExitCode::kSetup, message, hr);
}

}  // namespace

std::string ModuleRegistration::ProgramDirectory() {
  std::vector<OLECHAR> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) SetupError("cannot find the program's own file name");
    // A path that does not fit is cut to the buffer's size, so a length this close to the end may
    // mean a cut path. The loop then retries with twice the room.
    if (length < path.size() - 1) {
      const std::string file = WideToUtf8(path.data(), length);
      // The + 1 keeps the separator, which lets callers append a file name directly. Without a
      // separator npos + 1 is 0 and the folder is empty.
      return file.substr(0, file.find_last_of("/\\") + 1);
    }
    path.resize(path.size() * 2);
  }
}

void ModuleRegistration::RegisterBesideProgram(const std::string& baseName) {
  const std::string path = ProgramDirectory() + baseName + FLVTOOL_MODULE_SUFFIX;
  // Stays loaded: COM keeps the servers it loads anyway, and this one is about to be used.
  const HMODULE module = LoadLibraryW(Utf8ToWide(path).c_str());
  if (!module) SetupError("cannot load " + path);
  const auto entry =
      reinterpret_cast<RegisterEntry>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
  if (!entry) SetupError(path + " exports no DllRegisterServer");
  const HRESULT hr = entry();
  if (FAILED(hr)) SetupError(path + ": DllRegisterServer failed (HRESULT " + HexResult(hr) + ")", hr);
}

void ModuleRegistration::RegisterServers() {
  RegisterBesideProgram("medialib");
  RegisterBesideProgram("TeloFLVFile3");
}

}  // namespace telo::flvtool

// Makes the COM servers that ship beside the program creatable: loads each module and runs
// its own DllRegisterServer, as regsvr32 would. The registrations are left in place at
// exit: natively they live in the process's own registry and end with it; on Windows they
// stay in HKEY_CLASSES_ROOT (of the Wine prefix under Wine), pointing at the modules beside
// this program, and every start writes them afresh.
#pragma once

#include <string>

namespace telo::flvtool {

class ModuleRegistration {
 public:
  // The folder of the running program, with its trailing separator.
  static std::string ProgramDirectory();
  // baseName without the platform's module suffix ("TeloFLVFile3", "medialib").
  // Throws ToolError (setup error) when the module is missing or refuses.
  static void RegisterBesideProgram(const std::string& baseName);
  // The FLV component and the media library.
  static void RegisterServers();
};

}  // namespace telo::flvtool

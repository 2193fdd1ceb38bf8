// The server's creatable classes, in the order in which it registers, unregisters and
// looks them up, with the names it registers for them.
#pragma once

#include <array>

#include "platform/win.h"
#include "server/ClassFactory.h"

namespace telo::server {

struct ServerClass {
  const CLSID& clsid;
  const OLECHAR* progId;                    // versioned
  const OLECHAR* versionIndependentProgId;
  const OLECHAR* friendlyName;
  CreateInstanceFunction create;
};

const std::array<ServerClass, 2>& ServerClasses();

// The module's own name: its AppID entries and its one string.
inline constexpr const OLECHAR* kModuleName = OLESTR("TeloFLVFile3");
inline constexpr const OLECHAR* kModuleFileName = OLESTR("TeloFLVFile3.DLL");

}  // namespace telo::server

// The media library server's twelve creatable classes, in the order in which it registers,
// unregisters and looks them up, with the names it registers for them.
#pragma once

#include <array>

#include "platform/win.h"
#include "server/ClassFactory.h"

namespace telo::medialib {

struct MediaLibClass {
  const CLSID& clsid;
  const OLECHAR* progId;  // "TeloMedia.<Class>.1"
  const OLECHAR* versionIndependentProgId;
  const OLECHAR* friendlyName;
  server::CreateInstanceFunction create;
};

const std::array<MediaLibClass, 12>& MediaLibClasses();

}  // namespace telo::medialib

// One sink advised to a connection point of an object, unadvised when this goes.
#pragma once

#include "platform/Resources.h"

namespace telo::flvtool {

class EventConnection {
 public:
  // Throws ToolError (component error) when the object has no such point or refuses.
  EventConnection(IUnknown* source, REFIID eventsIid, IUnknown* sink);
  ~EventConnection();
  EventConnection(const EventConnection&) = delete;
  EventConnection& operator=(const EventConnection&) = delete;

 private:
  ComPtr<IConnectionPoint> m_point;
  DWORD m_cookie = 0;
};

}  // namespace telo::flvtool

/*
 * Finds the source's connection point for one event interface, advises the sink there and keeps
 * the cookie needed to undo that.
 */
#include "tools/flvtool/EventConnection.h"

#include "tools/flvtool/ComResult.h"

namespace telo::flvtool {

EventConnection::EventConnection(IUnknown* source, REFIID eventsIid, IUnknown* sink) {
  ComPtr<IConnectionPointContainer> container;
  CheckComCall(source->QueryInterface(IID_IConnectionPointContainer, container.put_void()),
               "IConnectionPointContainer");
  CheckComCall(container->FindConnectionPoint(eventsIid, m_point.put()), "FindConnectionPoint");
  CheckComCall(m_point->Advise(sink, &m_cookie), "Advise");
}

EventConnection::~EventConnection() {
  // A cookie of zero means that no advise took effect, so there is nothing to undo.
  if (m_point && m_cookie) m_point->Unadvise(m_cookie);
}

}  // namespace telo::flvtool

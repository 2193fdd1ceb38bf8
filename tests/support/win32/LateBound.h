// Calls as a late-bound host makes them: names to DISPIDs through GetIDsOfNames, property
// gets and puts through Invoke.
#pragma once

#include "platform/Resources.h"
#include "platform/win.h"

namespace telo::test {

// DISPID_UNKNOWN when the object does not know the name.
DISPID DispIdOf(IDispatch* object, const OLECHAR* name);
HRESULT GetProperty(IDispatch* object, DISPID id, UniqueVariant* result);
HRESULT PutProperty(IDispatch* object, DISPID id, VARIANT value);

}  // namespace telo::test

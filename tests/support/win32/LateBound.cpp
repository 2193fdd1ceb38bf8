/*
 * Wraps IDispatch so that tests find a member by name once and then get or put it by DISPID.
 */
#include "support/win32/LateBound.h"

#include <vector>

namespace telo::test {

DISPID DispIdOf(IDispatch* object, const OLECHAR* name) {
  // GetIDsOfNames takes a non-const name, hence the copy; the + 1 includes the terminator.
  std::vector<OLECHAR> text(name, name + lstrlenW(name) + 1);
  LPOLESTR names[] = {text.data()};
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id))) return DISPID_UNKNOWN;
  return id;
}

HRESULT GetProperty(IDispatch* object, DISPID id, UniqueVariant* result) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  return object->Invoke(id, IID_NULL, 0x409, DISPATCH_PROPERTYGET, &none, result->put(), nullptr, nullptr);
}

HRESULT PutProperty(IDispatch* object, DISPID id, VARIANT value) {
  // A put must pass its value as an argument named DISPID_PROPERTYPUT.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params = {&value, &named, 1, 1};
  return object->Invoke(id, IID_NULL, 0x409, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

}  // namespace telo::test

// Stands one object of the test in for a class for the scope: every creation of the class
// in this apartment hands out a new reference to it. With no object, creating the class
// fails as for a class that is not registered.
#pragma once

#include "platform/Resources.h"
#include "platform/win.h"

namespace telo::test {

class ClassOverride {
 public:
  ClassOverride(REFCLSID clsid, IUnknown* object);
  ~ClassOverride();
  ClassOverride(const ClassOverride&) = delete;
  ClassOverride& operator=(const ClassOverride&) = delete;

  // False when the registration did not take (another class object already stood there).
  bool Active() const { return m_cookie != 0; }

 private:
  ComPtr<IClassFactory> m_factory;
  DWORD m_cookie = 0;
};

}  // namespace telo::test

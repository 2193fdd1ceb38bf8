// The media library's classes as the external codec finds them in a test program: class
// objects registered in the test thread's apartment for the library's frames and formats
// and a recording frame transform, for the whole program.
#pragma once

#include <vector>

#include "platform/win.h"

namespace telo::test {

// Makes an object of one class (never aggregated) and queries it for iid.
using MakeObjectFunction = HRESULT (*)(REFIID iid, void** object);

class MediaClasses {
 public:
  // The apartment and the registrations; the program's global environment calls these.
  static void Register();
  static void Revoke();
  // Registers `make`, or a class object of elsewhere, for `clsid` in place of what was
  // there; Restore() goes back.
  static void Replace(REFCLSID clsid, MakeObjectFunction make);
  static void Replace(REFCLSID clsid, IUnknown* classObject);
  static void Restore(REFCLSID clsid);
};

// The class object of a server module for a class, for the scope, in place of the tests'
// own: objects of the class are then the module's. The module stays loaded, as COM keeps
// the servers it loaded.
class ModuleClass {
 public:
  ModuleClass(const char* modulePath, REFCLSID clsid);
  ~ModuleClass();
  ModuleClass(const ModuleClass&) = delete;
  ModuleClass& operator=(const ModuleClass&) = delete;

 private:
  const CLSID m_clsid;
};

// Takes a class away for the scope: creating it fails as for an unregistered class,
// whatever the registry holds.
class WithheldClass {
 public:
  explicit WithheldClass(REFCLSID clsid);
  ~WithheldClass();
  WithheldClass(const WithheldClass&) = delete;
  WithheldClass& operator=(const WithheldClass&) = delete;

 private:
  const CLSID m_clsid;
};

}  // namespace telo::test

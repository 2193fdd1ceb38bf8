/*
 * Fills a fixed table of COM class ids with in-process class objects, so that creating one of
 * those classes through COM reaches a function or class object the tests chose. A global test
 * environment registers the table before the tests run and revokes it afterwards. In between,
 * Replace() and Restore() swap one entry by revoking its cookie and registering anew, and
 * ModuleClass and WithheldClass do this for a scope. The table is shared and unlocked. Restoring
 * goes back to the table's own function, not to an earlier replacement, so overrides of one class
 * do not nest.
 */
#include "MediaClasses.h"

#include <gtest/gtest.h>

#include <memory>

#include "RecordingTransform.h"
#include "TeloMedia.h"
#include "medialib/MediaLib.h"
#include "platform/Resources.h"

namespace telo::test {
namespace {

// A class object that lives as long as the program; what it makes keeps no module loaded.
class TestClassObject final : public IClassFactory {
 public:
  explicit TestClassObject(MakeObjectFunction make) noexcept : m_make(make) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // The counts are constants because the static list in Add() owns the object; COM's references
  // never destroy it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return m_make(iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  MakeObjectFunction m_make;
};

// The class id is a template argument because MakeObjectFunction is a plain function pointer and
// cannot carry data of its own.
template <const CLSID* Clsid>
HRESULT MakeLibraryObject(REFIID iid, void** object) {
  return medialib::CreateMediaObject(*Clsid, iid, object);
}

struct Registration {
  const CLSID* clsid;
  MakeObjectFunction make;
  // Zero means not registered; Drop() then has nothing to revoke.
  DWORD cookie = 0;
};

Registration g_classes[] = {
    {&CLSID_CompressedVideoFrame, &MakeLibraryObject<&CLSID_CompressedVideoFrame>},
    {&CLSID_UncompressedVideoFrame, &MakeLibraryObject<&CLSID_UncompressedVideoFrame>},
    {&CLSID_VideoFormat, &MakeLibraryObject<&CLSID_VideoFormat>},
    {&CLSID_CodecVideoFormat, &MakeLibraryObject<&CLSID_CodecVideoFormat>},
    {&CLSID_VideoFrameTransform, &RecordingTransform::Make},
};

// What a withheld class answers, whatever the registry holds for it.
HRESULT Unavailable(REFIID, void** object) {
  *object = nullptr;
  return REGDB_E_CLASSNOTREG;
}

Registration& Find(REFCLSID clsid) {
  for (Registration& r : g_classes) {
    if (*r.clsid == clsid) return r;
  }
  ADD_FAILURE() << "not a class the tests register";
  return g_classes[0];
}

void Add(Registration& r, IUnknown* classObject) {
  EXPECT_EQ(CoRegisterClassObject(*r.clsid, classObject, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &r.cookie), S_OK);
}

// Class objects are kept for the program: a registration never outlives its object.
void Add(Registration& r, MakeObjectFunction make) {
  static std::vector<std::unique_ptr<TestClassObject>> objects;
  // Growing the vector moves only the owning pointers, so the raw pointers that COM was given stay
  // valid.
  objects.push_back(std::make_unique<TestClassObject>(make));
  Add(r, objects.back().get());
}

void Drop(Registration& r) {
  if (r.cookie) {
    EXPECT_EQ(CoRevokeClassObject(r.cookie), S_OK);
  }
  r.cookie = 0;
}

class MediaClassesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { MediaClasses::Register(); }
  void TearDown() override { MediaClasses::Revoke(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new MediaClassesEnvironment);

}  // namespace

void MediaClasses::Register() {
  // S_FALSE, for a thread already initialized, passes too and needs the same CoUninitialize(). On
  // failure the macro returns before anything is registered.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  for (Registration& r : g_classes) Add(r, r.make);
}

void MediaClasses::Revoke() {
  for (Registration& r : g_classes) Drop(r);
  CoUninitialize();
}

void MediaClasses::Replace(REFCLSID clsid, MakeObjectFunction make) {
  Registration& r = Find(clsid);
  // The old registration goes first, since Add() overwrites the cookie needed to revoke it.
  Drop(r);
  Add(r, make);
}

void MediaClasses::Replace(REFCLSID clsid, IUnknown* classObject) {
  Registration& r = Find(clsid);
  Drop(r);
  Add(r, classObject);
}

void MediaClasses::Restore(REFCLSID clsid) {
  Registration& r = Find(clsid);
  Drop(r);
  Add(r, r.make);
}

namespace {

// A separate void function, because the ASSERT macros return a value-less result that a
// constructor may not. A failure at any step leaves the previous registration in place, as
// Replace() comes last.
void RegisterModuleClass(const char* modulePath, REFCLSID clsid) {
  HMODULE module = LoadLibraryA(modulePath);
  ASSERT_NE(module, nullptr) << modulePath;
  auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  ASSERT_NE(getClassObject, nullptr);
  ComPtr<IUnknown> classObject;
  ASSERT_EQ(getClassObject(clsid, IID_IUnknown, classObject.put_void()), S_OK);
  MediaClasses::Replace(clsid, classObject.get());
}

}  // namespace

ModuleClass::ModuleClass(const char* modulePath, REFCLSID clsid) : m_clsid(clsid) {
  RegisterModuleClass(modulePath, clsid);
}

ModuleClass::~ModuleClass() { MediaClasses::Restore(m_clsid); }

WithheldClass::WithheldClass(REFCLSID clsid) : m_clsid(clsid) { MediaClasses::Replace(clsid, &Unavailable); }
WithheldClass::~WithheldClass() { MediaClasses::Restore(m_clsid); }

}  // namespace telo::test

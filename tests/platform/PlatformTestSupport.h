// Helpers the platform tests share. Every test here runs against the Linux stand-in and,
// built with mingw, against Wine, so it states what both do.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/Resources.h"
#include "platform/Text.h"
#include "platform/win.h"

namespace telo::test {

// Registry keys the tests write, all below HKCR\TeloPlatformTests, removed before and after.
class RegistryScratch : public ::testing::Test {
 protected:
  static constexpr const OLECHAR* kRoot = OLESTR("TeloPlatformTests");
  void SetUp() override { RegDeleteTreeW(HKEY_CLASSES_ROOT, kRoot); }
  void TearDown() override { RegDeleteTreeW(HKEY_CLASSES_ROOT, kRoot); }

  static OleString Path(const OleString& below) { return OleString(kRoot) + OLESTR("\\") + below; }
};

// Writes root\path's value (default when name is null) as REG_SZ, creating the key.
inline LSTATUS WriteString(HKEY root, const OleString& path, const OLECHAR* name, const OleString& text) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                   nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(OLECHAR)));
  RegCloseKey(key);
  return status;
}

// A GUID in registry form is 38 characters and a terminator.
constexpr int kGuidChars = 39;

inline OleString GuidText(REFGUID guid) {
  OLECHAR text[kGuidChars];
  return StringFromGUID2(guid, text, kGuidChars) ? OleString(text) : OleString();
}

// Joins an apartment for one scope.
class Apartment {
 public:
  explicit Apartment(DWORD model = COINIT_APARTMENTTHREADED) : m_hr(CoInitializeEx(nullptr, model)) {}
  ~Apartment() {
    if (SUCCEEDED(m_hr)) CoUninitialize();
  }
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
  HRESULT Result() const { return m_hr; }

 private:
  HRESULT m_hr;
};

// An object that counts its references and answers the interfaces it is given.
template <typename Interface = IUnknown>
class CountedObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    *object = nullptr;
    if (riid != IID_IUnknown && riid != m_iid) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&m_refs)); }

  // Lives on the test's stack: the count starts at one for the test's own reference.
  LONG Refs() const { return m_refs; }
  void Answer(REFIID iid) { m_iid = iid; }

 private:
  LONG m_refs = 1;
  IID m_iid = IID_IUnknown;
};

}  // namespace telo::test

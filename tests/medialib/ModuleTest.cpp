// The media library's server module: what it registers, its class objects and its unload
// rule.
#include <string>

#include "MediaLibTest.h"

namespace telo::test {
namespace {

using WString = std::basic_string<OLECHAR>;

// The name is more than a label for failures: the tests append it to "TeloMedia." to build the
// ProgID, so it must match the registered name exactly.
struct ClassCase {
  const char* name;
  const CLSID& clsid;
  const IID& defaultInterface;
};

const ClassCase kClasses[] = {
    {"CompressedVideoFrame", CLSID_CompressedVideoFrame, IID_ICompressedVideoFrame},
    {"UncompressedVideoFrame", CLSID_UncompressedVideoFrame, IID_IUncompressedVideoFrame},
    {"AudioData", CLSID_AudioData, IID_IAudioData},
    {"VideoFormat", CLSID_VideoFormat, IID_IVideoFormat},
    {"H263VideoFormat", CLSID_H263VideoFormat, IID_IVideoFormat},
    {"CodecVideoFormat", CLSID_CodecVideoFormat, IID_ICodecVideoFormat},
    {"AudioFormat", CLSID_AudioFormat, IID_IAudioFormat},
    {"Mp3AudioFormat", CLSID_Mp3AudioFormat, IID_IMp3AudioFormat},
    {"VideoCodec", CLSID_VideoCodec, IID_IVideoCodec},
    {"AudioCodec", CLSID_AudioCodec, IID_IAudioCodec},
    {"VideoFrameTransform", CLSID_VideoFrameTransform, IID_IVideoFrameTransform},
};

// Widens one char at a time, which is right for the plain ASCII class names used here but is no
// general text conversion.
WString Wide(const std::string& text) { return WString(text.begin(), text.end()); }

WString GuidText(REFGUID guid) {
  // The text form has 32 hex digits, 4 hyphens and 2 braces, 38 characters in all; the 39th place
  // is for the ending null.
  OLECHAR text[39] = {};
  StringFromGUID2(guid, text, 39);
  return text;
}

// A string value under HKEY_CLASSES_ROOT; `value` null: the default value. Empty when absent.
WString Read(const WString& key, const OLECHAR* value = nullptr) {
  UniqueRegKey opened;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.put()) != ERROR_SUCCESS) return {};
  OLECHAR data[1024] = {};
  // One character is held back from the size and the array starts zeroed, so the text ends in a
  // null even if the stored value has none. A value too long for the array makes the query fail
  // and reads as empty.
  DWORD bytes = sizeof(data) - sizeof(OLECHAR);
  if (RegQueryValueExW(opened.get(), value, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &bytes) != ERROR_SUCCESS)
    return {};
  return data;
}

bool Exists(const WString& key) {
  UniqueRegKey opened;
  return RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, opened.put()) == ERROR_SUCCESS;
}

std::string Narrow(const WString& text) { return std::string(text.begin(), text.end()); }

class ModuleTest : public MediaLibTest {
 protected:
  static WString ModulePath() {
    OLECHAR path[1024] = {};
    // A length of 0 means failure and gives an empty path, which the caller asserts against before
    // comparing.
    const DWORD length = GetModuleFileNameW(Module().Module(), path, 1024);
    return WString(path, length);
  }
};

TEST_F(ModuleTest, RegistersEveryClassForAnyApartment) {
  const WString module = ModulePath();
  ASSERT_FALSE(module.empty());
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    // For AudioData the entries must form a closed loop: the class key names TeloMedia.AudioData.1
    // and TeloMedia.AudioData, the first leads back to the class id, and the second leads to the
    // first through CurVer.
    const WString key = OLESTR("CLSID\\") + GuidText(c.clsid);
    const WString progId = OLESTR("TeloMedia.") + Wide(c.name);
    EXPECT_EQ(Narrow(Read(key + OLESTR("\\InprocServer32"))), Narrow(module));
    EXPECT_EQ(Narrow(Read(key + OLESTR("\\InprocServer32"), OLESTR("ThreadingModel"))), "Both");
    EXPECT_EQ(Narrow(Read(key + OLESTR("\\ProgID"))), Narrow(progId + OLESTR(".1")));
    EXPECT_EQ(Narrow(Read(key + OLESTR("\\VersionIndependentProgID"))), Narrow(progId));
    EXPECT_EQ(Read(progId + OLESTR(".1\\CLSID")), GuidText(c.clsid));
    EXPECT_EQ(Narrow(Read(progId + OLESTR("\\CurVer"))), Narrow(progId + OLESTR(".1")));
    CLSID found = {};
    // Checks that COM itself can follow the unversioned name to the class, beyond the single
    // values read above.
    EXPECT_EQ(CLSIDFromProgID(progId.c_str(), &found), S_OK);
    EXPECT_EQ(found, c.clsid);
  }
}

TEST_F(ModuleTest, UnregisteringRemovesWhatRegisteringWrote) {
  // Both exports are looked up before either is called, so a missing one stops the test while the
  // registration is still whole.
  auto unregister = reinterpret_cast<HRESULT(WINAPI*)()>(
      reinterpret_cast<void*>(GetProcAddress(Module().Module(), "DllUnregisterServer")));
  auto reregister = reinterpret_cast<HRESULT(WINAPI*)()>(
      reinterpret_cast<void*>(GetProcAddress(Module().Module(), "DllRegisterServer")));
  ASSERT_TRUE(unregister && reregister);
  const WString typeLibrary = OLESTR("TypeLib\\") + GuidText(LIBID_TeloMedia);
#ifdef _WIN32
  // Only the Windows module carries its type library.
  EXPECT_TRUE(Exists(typeLibrary + OLESTR("\\1.0")));
#endif
  ASSERT_EQ(unregister(), S_OK);
  for (const ClassCase& c : kClasses) {
    EXPECT_FALSE(Exists(OLESTR("CLSID\\") + GuidText(c.clsid))) << c.name;
    EXPECT_FALSE(Exists(OLESTR("TeloMedia.") + Wide(c.name))) << c.name;
    EXPECT_FALSE(Exists(OLESTR("TeloMedia.") + Wide(c.name) + OLESTR(".1"))) << c.name;
  }
  EXPECT_FALSE(Exists(typeLibrary + OLESTR("\\1.0")));
  // The shared parent key must survive; only the module's own entries may go.
  EXPECT_TRUE(Exists(OLESTR("CLSID")));
  // The suite registers the module once for all its tests, so the entries must be back before
  // another test creates a class.
  EXPECT_EQ(reregister(), S_OK);
}

TEST_F(ModuleTest, EveryClassIsMadeAsCallersMakeItAndNeverAggregated) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> made;
    EXPECT_EQ(MediaClass(c.clsid).Create(c.defaultInterface, made.put_void()), S_OK);
    EXPECT_TRUE(made);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(c.clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void()), S_OK);
    // Any live object will do as the outer one. IID_IUnknown is the interface COM demands when
    // aggregating, so the refusal cannot be blamed on the interface asked for.
    ComPtr<IUnknown> outer = Create<IUnknown>(CLSID_VideoFormat);
    ComPtr<IUnknown> inner;
    EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IUnknown, inner.put_void()), CLASS_E_NOAGGREGATION);
    EXPECT_FALSE(inner);
  }
}

TEST_F(ModuleTest, UnloadsOnlyWhenNothingHoldsIt) {
  EXPECT_EQ(Module().CanUnloadNow(), S_OK);
  {
    ComPtr<IVideoCodec> codec = Create<IVideoCodec>(CLSID_VideoCodec);
    EXPECT_EQ(Module().LiveObjects(), 3);  // the codec, its format and its transform
    EXPECT_EQ(Module().CanUnloadNow(), S_FALSE);
  }
  // The codec's pointer left scope above, and its format and transform must go with it: 3 falls to
  // 0.
  EXPECT_EQ(Module().LiveObjects(), 0);
  EXPECT_EQ(Module().CanUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_AudioData, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void()),
            S_OK);
  // No media object is alive here; the held class object alone must keep the module loaded.
  EXPECT_EQ(Module().CanUnloadNow(), S_FALSE);
  // The lock has to outlast the factory it was taken through, so the module still refuses to
  // unload after that factory is released.
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory = nullptr;
  EXPECT_EQ(Module().CanUnloadNow(), S_FALSE);
  ASSERT_EQ(CoGetClassObject(CLSID_AudioData, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.put_void()),
            S_OK);
  // Unlocks through a newly fetched factory, which shows that the lock count belongs to the module
  // and not to one factory pointer. Each TRUE needs its FALSE, or the module would stay locked for
  // later tests.
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  factory = nullptr;
  EXPECT_EQ(Module().CanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace telo::test

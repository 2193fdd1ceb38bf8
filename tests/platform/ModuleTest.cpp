/*
 * Checks how modules are loaded, counted, named and searched, how their string tables are read,
 * and how COM finds an in-process server through the registry. The tests that load the test module
 * directly pair each load with a FreeLibrary, because the attach and detach test needs its own two
 * loads to be the only ones. The InprocServer tests instead write registry entries, let
 * CoCreateInstance load a separate copy, and read that copy's object count through Export.
 */
#include <cstring>
#include <string>

#include "PlatformTestSupport.h"
#include "module/TestModule.h"

namespace telo::test {
namespace {

// The file name at the end of a path, whichever separator the platform writes.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of("/\\") + 1); }

// Casts by way of void (*)(), which GCC accepts as matching every function type, so its function
// cast warning stays quiet. An unknown name comes back as null, which callers must check, and the
// pointer is good only while the module stays loaded.
template <typename Proc>
Proc Export(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

TEST(Module, LoadsCountAndDllMainSeesOneAttachAndOneDetach) {
  HMODULE first = LoadLibraryA(TELO_TEST_MODULE);
  ASSERT_NE(first, nullptr) << GetLastError();
  HMODULE second = LoadLibraryA(TELO_TEST_MODULE);
  EXPECT_EQ(second, first);

  const auto attaches = Export<TestModuleAttachesProc>(first, "TestModuleAttaches");
  const auto instance = Export<TestModuleInstanceProc>(first, "TestModuleInstance");
  const auto watch = Export<TestModuleWatchDetachProc>(first, "TestModuleWatchDetach");
  ASSERT_TRUE(attaches && instance && watch);
  EXPECT_EQ(attaches(), 1);
  EXPECT_EQ(instance(), first) << "DllMain is handed the module's own handle";

  // Lives in the test, not in the module, because the module's own data is gone by the time the
  // detach has to be checked.
  LONG detaches = 0;
  watch(&detaches);
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(detaches, 0) << "one load is still outstanding";
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(detaches, 1);
}

TEST(Module, RefusedAttachFailsTheLoad) {
  // Cleared so that the error read below must come from this load.
  SetLastError(0);
  // A module that is found but refuses to attach and a path with no file both return null; only
  // the last error tells them apart.
  EXPECT_EQ(LoadLibraryA(TELO_REFUSING_MODULE), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  EXPECT_EQ(LoadLibraryA(TELO_SCRATCH_DIR "/no-such-module.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(Module, GetProcAddressFindsOnlyTheModulesOwnExports) {
  HMODULE module = LoadLibraryA(TELO_TEST_MODULE);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "DllGetClassObject"), nullptr);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // A lookup that also searched the module's dependencies, as dlsym does with a library handle,
  // would find this name and fail the test.
  EXPECT_EQ(GetProcAddress(module, "SetLastError"), nullptr) << "the module imports it, it does not export it";
  FreeLibrary(module);
}

TEST(Module, FileNamesNameTheModuleAndTheProgram) {
  HMODULE module = LoadLibraryA(TELO_TEST_MODULE);
  ASSERT_NE(module, nullptr);
  char path[MAX_PATH];
  // The length leaves out the terminator, so it can bound the string directly. Only base names are
  // compared, since the directory part may be written differently from the path given to the load.
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(BaseName(std::string(path, length)), BaseName(TELO_TEST_MODULE));
  // GetModuleHandleA adds no load of its own, so the one FreeLibrary below still balances the
  // test.
  EXPECT_EQ(GetModuleHandleA(path), module);

  OLECHAR wide[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameW(module, wide, MAX_PATH), length);
  EXPECT_EQ(WideToAnsi(OleString(wide)), std::string(path));
  FreeLibrary(module);

  // A null module stands for the program itself.
  ASSERT_GT(GetModuleFileNameA(nullptr, path, MAX_PATH), 0u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test and
  // an ending such as .exe does not matter.
  EXPECT_EQ(BaseName(path).rfind("platform_tests", 0), 0u) << path;
  EXPECT_EQ(GetModuleHandleA(nullptr), GetModuleHandleA(path));
}

// Windows since Vista also puts a terminator in the last place; Wine, like XP, does not, so
// only the count, the error and the characters copied are checked.
TEST(Module, FileNameTruncatesToTheRoomGiven) {
  OLECHAR full[MAX_PATH], cut[5];
  // More than five characters are needed, or the five places below would not force a cut.
  ASSERT_GT(GetModuleFileNameW(nullptr, full, MAX_PATH), 5u);
  SetLastError(0);
  // A cut name returns the room it was given, 5, not the length it would have needed.
  EXPECT_EQ(GetModuleFileNameW(nullptr, cut, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(OleString(cut, 4), OleString(full, 4));
}

// Keeps one load of the test module for the length of each test, so that text lent from its
// resources stays readable.
class ModuleStrings : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(m_module = LoadLibraryA(TELO_TEST_MODULE), nullptr); }
  void TearDown() override { FreeLibrary(m_module); }
  HMODULE m_module = nullptr;
};

TEST_F(ModuleStrings, AnsiStringsLoadAndTruncate) {
  struct Case {
    UINT id;
    int room;
    int length;
    const char* text;
  };
  // The room includes the terminator: with 5 places the 17-character name yields "Telo" and a
  // zero, and with 1 place just the zero, so the length is 0. An id with no string also returns 0
  // and leaves an empty text.
  const Case cases[] = {
      {TEST_MODULE_STRING_NAME, 1024, 17, "TeloPlatformTests"},
      {TEST_MODULE_STRING_SHORT, 1024, 5, "seven"},
      {TEST_MODULE_STRING_NAME, 5, 4, "Telo"},
      {TEST_MODULE_STRING_NAME, 1, 0, ""},
      {0x10000 | TEST_MODULE_STRING_SHORT, 1024, 5, "seven"},  // only the low word counts
      {TEST_MODULE_STRING_SHORT + 1, 1024, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char buffer[1024];
    // Filled with a non-zero character so that the comparison can stop only at a terminator the
    // call wrote itself.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LoadStringA(m_module, c.id, buffer, c.room), c.length);
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST_F(ModuleStrings, WideStringsLoadOrLendTheirText) {
  OLECHAR buffer[64];
  EXPECT_EQ(LoadStringW(m_module, TEST_MODULE_STRING_SHORT, buffer, 64), 5);
  EXPECT_EQ(OleString(buffer), OleString(OLESTR("seven")));
  // Three places hold two characters and the terminator, as in the ANSI call.
  EXPECT_EQ(LoadStringW(m_module, TEST_MODULE_STRING_NAME, buffer, 3), 2);
  EXPECT_EQ(OleString(buffer), OleString(OLESTR("Te")));

  // With no room the call lends a pointer to the string itself, which is not terminated.
  const OLECHAR* lent = nullptr;
  // With a size of 0 the buffer argument is taken as the address of a pointer, hence the cast. The
  // returned length is the only bound on the lent text.
  EXPECT_EQ(LoadStringW(m_module, TEST_MODULE_STRING_SHORT, reinterpret_cast<LPWSTR>(&lent), 0), 5);
  ASSERT_NE(lent, nullptr);
  EXPECT_EQ(OleString(lent, 5), OleString(OLESTR("seven")));
  EXPECT_EQ(LoadStringW(m_module, TEST_MODULE_STRING_SHORT + 1, buffer, 64), 0);
}

TEST(ModuleStringsOfTheProgram, ProgramWithoutAStringTableHasNone) {
  // Prefilled to show that a failed load still empties the buffer.
  char buffer[16] = "unchanged";
  EXPECT_EQ(LoadStringA(nullptr, TEST_MODULE_STRING_NAME, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

// The class the module serves, found through HKCR\CLSID\{clsid}\InprocServer32. COM keeps
// the module it loads, so these tests use a copy of their own.
class InprocServer : public ::testing::Test {
 protected:
  void SetUp() override {
    Remove();
    // The size less one drops the literal's terminator from the converted path.
    ASSERT_EQ(Register(CLSID_TeloTestModuleThing, AnsiToWide(TELO_COM_MODULE, sizeof TELO_COM_MODULE - 1)),
              ERROR_SUCCESS);
  }
  void TearDown() override { Remove(); }

  // Flips the lowest bit of Data1, which gives a different class that the module does not offer.
  // The result is the same on each call, so Register and Remove reach the same key.
  static CLSID Unserved() {
    CLSID clsid = CLSID_TeloTestModuleThing;
    clsid.Data1 ^= 1;
    return clsid;
  }
  static OleString ClassKey(REFCLSID clsid) { return OLESTR("CLSID\\") + GuidText(clsid); }
  // The path goes into the key's default value and ThreadingModel beside it. The first failure is
  // returned without trying the second write. Registering a class again replaces its path, which
  // the failure test relies on.
  static LSTATUS Register(REFCLSID clsid, const OleString& path) {
    const OleString key = ClassKey(clsid) + OLESTR("\\InprocServer32");
    const LSTATUS status = WriteString(HKEY_CLASSES_ROOT, key, nullptr, path);
    return status ? status : WriteString(HKEY_CLASSES_ROOT, key, OLESTR("ThreadingModel"), OLESTR("Both"));
  }
  static void Remove() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(CLSID_TeloTestModuleThing).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey(Unserved()).c_str());
  }

  // As a member it is joined before SetUp and left after TearDown, so COM is ready for the whole
  // test body.
  Apartment m_apartment;
};

TEST_F(InprocServer, CreatesTheObjectTheModuleServes) {
  ComPtr<IUnknown> object;
  ASSERT_EQ(CoCreateInstance(CLSID_TeloTestModuleThing, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             object.put_void()),
            S_OK);
  // This looks the module up without loading it, so a handle here shows that creating the object
  // brought it in.
  HMODULE module = GetModuleHandleA(TELO_COM_MODULE);
  ASSERT_NE(module, nullptr) << "COM keeps the server loaded";
  const auto objects = Export<TestModuleObjectsProc>(module, "TestModuleObjects");
  ASSERT_NE(objects, nullptr);
  EXPECT_EQ(objects(), 1);
  // Releases the reference, so the module's count must fall from 1 to 0 while its code is still
  // loaded to answer.
  object = nullptr;
  EXPECT_EQ(objects(), 0);
}

TEST_F(InprocServer, FailuresOfTheServerAndOfItsRegistration) {
  // The unserved class goes through three states: a module that loads but declines the class, a
  // path with no file, and a class key without its server subkey. Each step alters the entry left
  // by the one before, so their order matters.
  ASSERT_EQ(Register(Unserved(), AnsiToWide(TELO_COM_MODULE, sizeof TELO_COM_MODULE - 1)), ERROR_SUCCESS);
  ComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(Unserved(), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()),
            CLASS_E_CLASSNOTAVAILABLE)
      << "what DllGetClassObject says";
  EXPECT_EQ(CoCreateInstance(Unserved(), nullptr, CLSCTX_ALL, IID_IUnknown, object.put_void()), REGDB_E_CLASSNOTREG)
      << "with every context the last one tried answers";

  const char missing[] = TELO_SCRATCH_DIR "/no-such-module.dll";
  ASSERT_EQ(Register(Unserved(), AnsiToWide(missing, sizeof missing - 1)), ERROR_SUCCESS);
  EXPECT_EQ(CoCreateInstance(Unserved(), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()),
            E_ACCESSDENIED)
      << "the server cannot be loaded";

  ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, (ClassKey(Unserved()) + OLESTR("\\InprocServer32")).c_str()),
            ERROR_SUCCESS);
  EXPECT_EQ(CoCreateInstance(Unserved(), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.put_void()),
            REGDB_E_CLASSNOTREG)
      << "the class is known but has no in-process server";
}

}  // namespace
}  // namespace telo::test

// What DllRegisterServer writes under HKEY_CLASSES_ROOT and what DllUnregisterServer removes.
#include <gtest/gtest.h>

#include "ServerModule.h"
#include "TeloFLVFile3.h"
#include "platform/Resources.h"

namespace telo::test {
namespace {

// The clsid member is a reference, so a row must name a CLSID object that outlives the table, as
// the CLSID constants do.
struct ClassNames {
  const CLSID& clsid;
  const OLECHAR* progId;
  const OLECHAR* independentProgId;
  const OLECHAR* friendlyName;
};

// Both ProgIDs are spelled out because one can't be built from the other: the second class pairs
// TeloFLVFile3.TeloFLVFile3.1 with TeloFLVFile3.TeloFLVFile, not with the same name less its ".1".
const ClassNames kClasses[] = {
    {CLSID_CTeloExternalCodec, OLESTR("TeloFLVFile3.TeloExternalCodec.1"), OLESTR("TeloFLVFile3.TeloExternalCodec"),
     OLESTR("CTeloExternalCodec Object")},
    {CLSID_CFLVFile3, OLESTR("TeloFLVFile3.TeloFLVFile3.1"), OLESTR("TeloFLVFile3.TeloFLVFile"),
     OLESTR("CFLVFile3 Object")},
};

// One string value to look for. A key with several values takes several entries, such as
// InprocServer32 with its default value and its ThreadingModel.
struct Entry {
  WString key;
  const OLECHAR* value;  // null: the default value
  WString data;
};

WString ClassKey(const ClassNames& c) { return OLESTR("CLSID\\") + GuidText(c.clsid); }
// The AppID key is named by the type library's GUID; the same text is expected again in each
// class's AppID and TypeLib values.
WString AppIdKey() { return OLESTR("AppID\\") + GuidText(LIBID_TeloFLVFile3); }

// Builds the list at run time because the module path is known only once the server is loaded. Two
// AppID entries plus twelve for each of the two classes give 26.
std::vector<Entry> ExpectedEntries() {
  const WString appId = GuidText(LIBID_TeloFLVFile3);
  std::vector<Entry> entries = {
      {AppIdKey(), nullptr, OLESTR("TeloFLVFile3")},
      {OLESTR("AppID\\TeloFLVFile3.DLL"), OLESTR("AppID"), appId},
  };
  const WString module = ModuleFileName(Server().module);
  for (const ClassNames& c : kClasses) {
    const WString clsid = GuidText(c.clsid);
    const WString progId = c.progId;
    const WString independent = c.independentProgId;
    const WString key = ClassKey(c);
    entries.insert(entries.end(), {
                                      {progId, nullptr, c.friendlyName},
                                      {progId + OLESTR("\\CLSID"), nullptr, clsid},
                                      {independent, nullptr, c.friendlyName},
                                      {independent + OLESTR("\\CLSID"), nullptr, clsid},
                                      {independent + OLESTR("\\CurVer"), nullptr, progId},
                                      {key, nullptr, c.friendlyName},
                                      {key, OLESTR("AppID"), appId},
                                      {key + OLESTR("\\ProgID"), nullptr, progId},
                                      {key + OLESTR("\\VersionIndependentProgID"), nullptr, independent},
                                      {key + OLESTR("\\InprocServer32"), nullptr, module},
                                      {key + OLESTR("\\InprocServer32"), OLESTR("ThreadingModel"), OLESTR("apartment")},
                                      {key + OLESTR("\\TypeLib"), nullptr, appId},
                                  });
  }
  return entries;
}

// RegCreateKeyExW also creates missing parents, so one call can plant a nested path. A failed
// ASSERT_EQ returns from this helper only; the calling test goes on, marked as failed.
void CreateJunkKey(const WString& key) {
  UniqueRegKey junk;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                            junk.put(), nullptr),
            ERROR_SUCCESS);
}

// Each test starts from a fresh registration and ends with another, so a test may unregister or
// damage the keys. The module check comes first because the entry points are null when the load
// failed.
class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Server().module, nullptr);
    ASSERT_EQ(Server().registerServer(), S_OK);
  }
  // Other tests and programs expect the server registered.
  void TearDown() override { EXPECT_EQ(Server().registerServer(), S_OK); }
};

TEST_F(RegistrationTest, WritesEveryEntry) {
  for (const Entry& e : ExpectedEntries()) {
    const std::optional<WString> data = ReadString(e.key, e.value);
    // Must stop here on a missing value, since the next line dereferences the optional.
    ASSERT_TRUE(data.has_value()) << Narrow(e.key) << " " << (e.value ? Narrow(e.value) : "(default)");
    EXPECT_EQ(Narrow(*data), Narrow(e.data)) << Narrow(e.key);
  }
  // Programmable is expected as a bare key, which an Entry can't describe, so its existence and
  // lack of subkeys are checked here.
  for (const ClassNames& c : kClasses) {
    EXPECT_TRUE(KeyExists(ClassKey(c) + OLESTR("\\Programmable")));
    EXPECT_TRUE(SubKeys(ClassKey(c) + OLESTR("\\Programmable")).empty());
  }
}

TEST_F(RegistrationTest, RegisteringAgainReplacesTheClassKeys) {
  for (const ClassNames& c : kClasses) {
    // Two levels deep on purpose: RegDeleteKey refuses a key that still has subkeys, so only a
    // recursive removal clears this one.
    CreateJunkKey(ClassKey(c) + OLESTR("\\Stale\\Deeper"));
    CreateJunkKey(ClassKey(c) + OLESTR("\\Programmable\\Stale"));
  }
  ASSERT_EQ(Server().registerServer(), S_OK);
  // Listed in the order SubKeys sorts by, which is by character code: ProgID comes before
  // Programmable because 'I' (0x49) is less than 'r' (0x72).
  const std::vector<WString> expected = {OLESTR("InprocServer32"), OLESTR("ProgID"), OLESTR("Programmable"),
                                         OLESTR("TypeLib"), OLESTR("VersionIndependentProgID")};
  for (const ClassNames& c : kClasses) {
    EXPECT_EQ(SubKeys(ClassKey(c)), expected) << Narrow(c.progId);
    EXPECT_TRUE(SubKeys(ClassKey(c) + OLESTR("\\Programmable")).empty()) << Narrow(c.progId);
  }
}

TEST_F(RegistrationTest, ProgIdsNameTheClasses) {
  for (const ClassNames& c : kClasses) {
    // ProgIDFromCLSID allocates the string with the COM task allocator, and the caller has to free
    // it.
    UniqueCoTaskMem<OLECHAR> progId;
    ASSERT_EQ(ProgIDFromCLSID(c.clsid, progId.put()), S_OK);
    EXPECT_EQ(Narrow(progId.get()), Narrow(c.progId));
    CLSID fromIndependent{};
    ASSERT_EQ(CLSIDFromProgID(c.independentProgId, &fromIndependent), S_OK);
    EXPECT_EQ(fromIndependent, c.clsid);
    EXPECT_EQ(Narrow(ReadString(WString(c.independentProgId) + OLESTR("\\CurVer"), nullptr).value_or(WString())),
              Narrow(c.progId));
  }
}

TEST_F(RegistrationTest, UnregisteringRemovesTheEntriesAndKeepsTheRoots) {
  ASSERT_EQ(Server().unregisterServer(), S_OK);
  // Looks for the key rather than the value, so a key left behind empty fails too.
  for (const Entry& e : ExpectedEntries()) EXPECT_FALSE(KeyExists(e.key)) << Narrow(e.key);
  // CLSID and AppID are shared with every other registered component, so removal must stop at the
  // server's own subkeys.
  EXPECT_TRUE(KeyExists(OLESTR("CLSID")));
  EXPECT_TRUE(KeyExists(OLESTR("AppID")));
  ComPtr<ITypeLib> library;
  // The type library has its own registration beside the class keys, and that has to be gone as
  // well.
  EXPECT_TRUE(FAILED(LoadRegTypeLib(LIBID_TeloFLVFile3, 1, 0, 0x409, library.put())));
}

}  // namespace
}  // namespace telo::test

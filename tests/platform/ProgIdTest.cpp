/*
 * Checks the registry lookups between a class and its ProgID. The fixture creates the class key
 * alone; Register adds the link in both directions, a ProgID subkey under the class and a CLSID
 * subkey under the ProgID. The other tests leave out, spoil or empty one of these and check what
 * the lookup for that direction returns. The keys sit directly under HKCR, where OLE looks for
 * them, so the fixture removes them before and after each test.
 */
#include "PlatformTestSupport.h"

namespace telo::test {
namespace {

// {8E0F5A3B-2C71-4D6E-9B8A-1F2E3D4C5B6A}: a class only these tests register.
constexpr CLSID kClass = {0x8e0f5a3b, 0x2c71, 0x4d6e, {0x9b, 0x8a, 0x1f, 0x2e, 0x3d, 0x4c, 0x5b, 0x6a}};
constexpr const OLECHAR* kProgId = OLESTR("TeloPlatformTests.Thing.1");

// Registers kClass under HKCR as a server's registration would, and removes it after.
class ProgId : public ::testing::Test {
 protected:
  void SetUp() override {
    Remove();
    ASSERT_EQ(WriteString(HKEY_CLASSES_ROOT, ClassKey(), nullptr, OLESTR("Thing Object")), ERROR_SUCCESS);
  }
  void TearDown() override { Remove(); }

  static OleString ClassKey() { return OLESTR("CLSID\\") + GuidText(kClass); }
  static void Remove() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKey().c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kProgId);
  }
  // Returns void because the ASSERT macros leave a function with a plain return.
  static void Register() {
    ASSERT_EQ(WriteString(HKEY_CLASSES_ROOT, ClassKey() + OLESTR("\\ProgID"), nullptr, kProgId), ERROR_SUCCESS);
    ASSERT_EQ(WriteString(HKEY_CLASSES_ROOT, OleString(kProgId) + OLESTR("\\CLSID"), nullptr, GuidText(kClass)),
              ERROR_SUCCESS);
  }
};

TEST_F(ProgId, BothDirectionsReadTheRegistry) {
  Register();
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(kClass, &progId), S_OK);
  EXPECT_EQ(OleString(progId), OleString(kProgId));
  CoTaskMemFree(progId);

  CLSID clsid{};
  // Spelled in another case than the registered name, since registry keys match without regard to
  // case.
  EXPECT_EQ(CLSIDFromProgID(OLESTR("teloplatformtests.THING.1"), &clsid), S_OK);
  EXPECT_EQ(clsid, kClass);
  clsid = CLSID{};
  EXPECT_EQ(CLSIDFromString(kProgId, &clsid), S_OK) << "a ProgID is a class string too";
  EXPECT_EQ(clsid, kClass);
}

TEST_F(ProgId, MissingEntriesFailAsOleReportsThem) {
  // A non-null start shows that a failed call resets the output to null.
  OLECHAR stale[1] = {};
  LPOLESTR progId = stale;
  EXPECT_EQ(ProgIDFromCLSID(kClass, &progId), REGDB_E_CLASSNOTREG) << "the class has no ProgID subkey";
  EXPECT_EQ(progId, nullptr);

  CLSID unregistered = kClass;
  unregistered.Data1 ^= 1;
  EXPECT_EQ(ProgIDFromCLSID(unregistered, &progId), REGDB_E_CLASSNOTREG);

  // Starts as the real class, so the check for CLSID_NULL proves that failure clears the output.
  CLSID clsid = kClass;
  EXPECT_EQ(CLSIDFromProgID(kProgId, &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(clsid, CLSID_NULL);

  // A ProgID whose CLSID value is no GUID.
  ASSERT_EQ(WriteString(HKEY_CLASSES_ROOT, OleString(kProgId) + OLESTR("\\CLSID"), nullptr, OLESTR("junk")),
            ERROR_SUCCESS);
  EXPECT_EQ(CLSIDFromProgID(kProgId, &clsid), CO_E_CLASSSTRING);
}

TEST_F(ProgId, AnEmptyProgIdKeyReadsAsAnEmptyName) {
  HKEY key = nullptr;
  // Creates the subkey but sets no default value. The lookup still succeeds, and its empty string
  // is allocated and must be freed like any other.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (ClassKey() + OLESTR("\\ProgID")).c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(kClass, &progId), S_OK);
  EXPECT_EQ(OleString(progId), OleString());
  CoTaskMemFree(progId);
}

}  // namespace
}  // namespace telo::test

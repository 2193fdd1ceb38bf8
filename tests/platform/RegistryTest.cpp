/*
 * Checks the registry calls that create, read, enumerate and delete keys and values, including
 * their answers to short buffers, absent names and closed handles. The tests build their keys
 * below the scratch root that RegistryScratch clears before and after each one, mostly through
 * Create. Many then look again through a second handle or by path, so that they see what was
 * stored and not just one handle's view. Handles are closed by hand.
 */
#include <vector>

#include "PlatformTestSupport.h"

namespace telo::test {
namespace {

class Registry : public RegistryScratch {
 protected:
  // Makes all levels of a nested path in one call, or opens the key if it exists; disposition
  // tells which. EXPECT is used because ASSERT cannot appear in a function that returns a value.
  // The caller closes the returned handle.
  HKEY Create(const OleString& below, DWORD* disposition = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, Path(below).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, disposition),
              ERROR_SUCCESS);
    return key;
  }
  // Takes the full path below HKCR, unlike Create, so callers add the scratch root themselves or
  // spell it in another case. It does not create the key.
  static LSTATUS Open(const OleString& path, HKEY* key) {
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key);
  }
  static std::vector<OleString> Subkeys(HKEY key) {
    std::vector<OleString> names;
    OLECHAR name[256];
    for (DWORD i = 0;; ++i) {
      // Goes in as the buffer's size and comes out as the name's length without terminator, so it
      // must be set again each round. Key names have at most 255 characters, so 256 places hold
      // any of them.
      DWORD chars = 256;
      // Any error ends the list; past the last subkey that is ERROR_NO_MORE_ITEMS.
      if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, chars);
    }
    return names;
  }
  static LSTATUS SetDword(HKEY key, const OLECHAR* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
};

TEST_F(Registry, CreatingTwiceOpensTheSameKey) {
  DWORD disposition = 0;
  HKEY first = Create(OLESTR("Deep\\Er\\Key"), &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  // Written through the first handle and read through the second, which shows that both reach the
  // same key.
  ASSERT_EQ(SetDword(first, OLESTR("Mark"), 7), ERROR_SUCCESS);
  HKEY second = Create(OLESTR("Deep\\Er\\Key"), &disposition);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  DWORD value = 0, bytes = sizeof value, type = 0;
  EXPECT_EQ(RegQueryValueExW(second, OLESTR("Mark"), nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  EXPECT_EQ(value, 7u);
  RegCloseKey(first);
  RegCloseKey(second);
}

TEST_F(Registry, StringValuesReportTheirSizeAndRefuseShortBuffers) {
  HKEY key = Create(OLESTR("Values"));
  const OleString text = OLESTR("apartment");
  ASSERT_EQ(WriteString(HKEY_CLASSES_ROOT, Path(OLESTR("Values")), OLESTR("ThreadingModel"), text), ERROR_SUCCESS);
  // Registry sizes are in bytes and include the terminator. "apartment" has 9 characters, so 10
  // are stored, which is 20 bytes where OLECHAR takes two.
  const DWORD stored = static_cast<DWORD>((text.size() + 1) * sizeof(OLECHAR));

  DWORD type = 0, bytes = 0;
  // With no data buffer the call succeeds and reports just the type and size.
  EXPECT_EQ(RegQueryValueExW(key, OLESTR("ThreadingModel"), nullptr, &type, nullptr, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(bytes, stored);

  OLECHAR small[4];
  // Four places cannot hold ten characters. The call fails but still reports the full size, so a
  // caller can allocate that much and try again.
  bytes = sizeof small;
  EXPECT_EQ(RegQueryValueExW(key, OLESTR("ThreadingModel"), nullptr, nullptr, reinterpret_cast<BYTE*>(small), &bytes),
            ERROR_MORE_DATA);
  EXPECT_EQ(bytes, stored);

  char ansi[32];
  // The value was stored as wide text and the ANSI call converts it, so the size comes back as 10
  // bytes, for 9 letters and a terminator.
  bytes = sizeof ansi;
  EXPECT_EQ(RegQueryValueExA(key, "threadingmodel", nullptr, &type, reinterpret_cast<BYTE*>(ansi), &bytes),
            ERROR_SUCCESS);
  EXPECT_STREQ(ansi, "apartment");
  EXPECT_EQ(bytes, 10u) << "the ANSI size counts ANSI characters";

  EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &bytes), ERROR_FILE_NOT_FOUND)
      << "a new key has no default value";
  EXPECT_EQ(RegQueryValueExW(key, OLESTR("Missing"), nullptr, nullptr, nullptr, &bytes), ERROR_FILE_NOT_FOUND);
  RegCloseKey(key);
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheirCase) {
  RegCloseKey(Create(OLESTR("MixedCase\\Inner")));
  ASSERT_EQ(WriteString(HKEY_CLASSES_ROOT, Path(OLESTR("MixedCase")), OLESTR("ValueName"), OLESTR("x")),
            ERROR_SUCCESS);

  HKEY key = nullptr;
  // Opens the key by names in another case; the enumerations below must still return the spelling
  // used at creation.
  ASSERT_EQ(Open(OLESTR("teloplatformtests\\MIXEDCASE"), &key), ERROR_SUCCESS);
  DWORD bytes = 0;
  EXPECT_EQ(RegQueryValueExW(key, OLESTR("VALUENAME"), nullptr, nullptr, nullptr, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(Subkeys(key), std::vector<OleString>{OLESTR("Inner")});
  OLECHAR name[32];
  DWORD chars = 32;
  EXPECT_EQ(RegEnumValueW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(OleString(name, chars), OleString(OLESTR("ValueName")));
  RegCloseKey(key);

  DWORD disposition = 0;
  // Creating with a different case must open the existing key, not add a second one beside it.
  RegCloseKey(Create(OLESTR("MIXEDCASE\\inner"), &disposition));
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
}

TEST_F(Registry, SubkeysEnumerateInNameOrder) {
  // Created out of order and in mixed case. Sorting by character code would put "C" before "a", so
  // the expected a, b, C shows that the order ignores case.
  for (const OLECHAR* name : {OLESTR("b"), OLESTR("C"), OLESTR("a")})
    RegCloseKey(Create(OleString(OLESTR("Order\\")) + name));
  HKEY key = nullptr;
  ASSERT_EQ(Open(Path(OLESTR("Order")), &key), ERROR_SUCCESS);
  EXPECT_EQ(Subkeys(key), (std::vector<OleString>{OLESTR("a"), OLESTR("b"), OLESTR("C")}));

  OLECHAR name[1];
  // Even a one-letter name needs two places, because the size passed in includes the terminator.
  DWORD chars = 1;
  EXPECT_EQ(RegEnumKeyExW(key, 0, name, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA)
      << "no room for the terminator";
  OLECHAR roomy[8];
  chars = 8;
  // Three subkeys take indexes 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(RegEnumKeyExW(key, 3, roomy, &chars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);
}

TEST_F(Registry, DeletingKeysAndValues) {
  RegCloseKey(Create(OLESTR("Tree\\Branch\\Leaf")));
  HKEY branch = Create(OLESTR("Tree\\Branch"));
  ASSERT_EQ(SetDword(branch, OLESTR("Value"), 1), ERROR_SUCCESS);

  // Refused while Leaf exists. The same call succeeds below, once Leaf has been deleted through
  // the branch handle.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, Path(OLESTR("Tree\\Branch")).c_str()), ERROR_ACCESS_DENIED)
      << "a key with subkeys stays";
  EXPECT_EQ(RegDeleteValueW(branch, OLESTR("value")), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(branch, OLESTR("value")), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(branch, OLESTR("LEAF")), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(branch, OLESTR("Leaf")), ERROR_FILE_NOT_FOUND);
  // The branch handle is still open, and that does not prevent the deletion. Later use of the
  // handle fails, but it still has to be closed.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, Path(OLESTR("Tree\\Branch")).c_str()), ERROR_SUCCESS);
  EXPECT_EQ(SetDword(branch, OLESTR("Late"), 2), ERROR_KEY_DELETED) << "an open handle outlives its key";
  RegCloseKey(branch);
  HKEY gone = nullptr;
  EXPECT_EQ(Open(Path(OLESTR("Tree\\Branch")), &gone), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, DeleteTreeTakesEverythingBelow) {
  RegCloseKey(Create(OLESTR("Tree\\One\\Two\\Three")));
  RegCloseKey(Create(OLESTR("Tree\\Other")));
  HKEY tree = Create(OLESTR("Tree"));
  ASSERT_EQ(SetDword(tree, OLESTR("Kept"), 1), ERROR_SUCCESS);

  // Unlike RegDeleteKeyW, this removes a key together with its nested subkeys in one call.
  EXPECT_EQ(RegDeleteTreeW(tree, OLESTR("one")), ERROR_SUCCESS);
  EXPECT_EQ(Subkeys(tree), std::vector<OleString>{OLESTR("Other")});
  EXPECT_EQ(RegDeleteTreeW(tree, OLESTR("One")), ERROR_FILE_NOT_FOUND);

  // Without a subkey name the key stays and loses what it holds.
  EXPECT_EQ(RegDeleteTreeW(tree, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(Subkeys(tree).empty());
  // Starts at a value other than zero, so the zero below must come from the call.
  DWORD values = 99;
  EXPECT_EQ(RegQueryInfoKeyW(tree, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 0u);
  RegCloseKey(tree);
  HKEY kept = nullptr;
  EXPECT_EQ(Open(Path(OLESTR("Tree")), &kept), ERROR_SUCCESS);
  RegCloseKey(kept);
}

TEST_F(Registry, ClosedHandlesAreRefused) {
  HKEY key = Create(OLESTR("Closing"));
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // The handle value is stale here. Nothing may open a key between the two closes, or the same
  // value could be handed out again and the second close would succeed.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_CLASSES_ROOT), ERROR_SUCCESS) << "the root keys need no closing";
}

}  // namespace
}  // namespace telo::test

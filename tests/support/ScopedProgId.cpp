/*
 * Writes a ProgID value under a class's registry key and, on destruction, deletes the keys that
 * the constructor found missing and made.
 */
#include "support/ScopedProgId.h"

#include <string>

#include "platform/Resources.h"

namespace telo::test {
namespace {

bool CreateKey(const OleString& path) {
  UniqueRegKey key;
  DWORD disposition = 0;
  const LONG status =
      RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), &disposition);
  // A key that already existed counts as not created, which keeps the destructor from deleting it.
  return status == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
}

}  // namespace

ScopedProgId::ScopedProgId(REFCLSID clsid, const OLECHAR* progId) {
  // A GUID in braces takes 38 characters, plus the terminating null.
  OLECHAR clsidText[39] = {};
  StringFromGUID2(clsid, clsidText, 39);
  m_clsidKey = OleString(OLESTR("CLSID\\")) + clsidText;
  // The parent is created first by itself: creating ProgID directly would make it silently, and
  // its creation would go unrecorded.
  m_createdClsid = CreateKey(m_clsidKey);
  m_createdProgId = CreateKey(ProgIdKey());
  UniqueRegKey key;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, ProgIdKey().c_str(), 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS) return;
  const auto bytes = static_cast<DWORD>((std::char_traits<OLECHAR>::length(progId) + 1) * sizeof(OLECHAR));
  m_written =
      RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(progId), bytes) == ERROR_SUCCESS;
}

ScopedProgId::~ScopedProgId() {
  // The subkey goes first, since RegDeleteKeyW refuses a key that still has subkeys.
  if (m_createdProgId) RegDeleteKeyW(HKEY_CLASSES_ROOT, ProgIdKey().c_str());
  if (m_createdClsid) RegDeleteKeyW(HKEY_CLASSES_ROOT, m_clsidKey.c_str());
}

}  // namespace telo::test

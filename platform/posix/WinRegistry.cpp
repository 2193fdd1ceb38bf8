/*
 * Emulates the Win32 registry calls on a tree of keys. Calls reach a key through WithKey, which
 * takes the one lock, turns the handle into a key and runs the operation. Value queries and
 * enumerations copy what they need under the lock and fill the caller's buffers after it. The ANSI
 * calls convert names and string data, then use the wide calls or the same lookup helpers. A
 * deleted key leaves the tree but lives on, flagged, while a handle refers to it, so later calls
 * on that handle get ERROR_KEY_DELETED.
 */
#include "WinRegistry.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <ratio>
#include <string>
#include <vector>

#include "Utf.h"

// One registry for the process, held in memory. Names keep the case they were created
// with and compare without it; subkeys enumerate in that order, values in creation order.
namespace {

using Name = std::u16string;

// Uppercases one UTF-16 unit by fixed offsets, so the result does not depend on the locale: 0x61
// becomes 0x41, and Cyrillic 0x451 becomes 0x401. Units outside these ranges compare exactly.
char16_t Fold(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  // 0xF7 is the division sign among the letters; 0xFF is left out because its capital lies outside
  // Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);  // Latin-1
  // 0x3C2 is the final sigma, and 0x3A2, where its capital would fall, is unassigned.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 0x20);  // Greek
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);  // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}

// Orders names by folded units, a prefix before the longer name. Letters fold to capitals, so "ab"
// sorts before "a_": 0x42 is less than 0x5F. A change to Fold alters both which names collide and
// the order in which subkeys enumerate.
struct NameLess {
  bool operator()(const Name& a, const Name& b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
      const char16_t x = Fold(a[i]), y = Fold(b[i]);
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
};

// Derived from the map's ordering, so that values and subkeys agree on which names are the same.
bool SameName(const Name& a, const Name& b) { return !NameLess()(a, b) && !NameLess()(b, a); }

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

FILETIME Now() {
  // 100 ns units since 1601, as FILETIME counts.
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
  const auto since1970 = std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch());
  // The offset is the 134774 days from 1601 to 1970 in 100 ns units.
  const uint64_t ticks = static_cast<uint64_t>(since1970.count()) + 116444736000000000ULL;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The data is kept as raw bytes. String types hold UTF-16 that may lack a terminator, so readers
// must go by the size.
struct Value {
  Name name;
  DWORD type;
  std::vector<BYTE> data;
};

// A key is owned by its parent's map and by open handles. The parent link is a plain pointer, so
// it must be cleared whenever a key leaves its parent's map; a handle may keep the key alive
// longer than the parent.
struct Key {
  Name name;
  Key* parent = nullptr;  // null for a root and for a deleted key
  // The map's key and the child's own name hold the same text; Detach relies on that to find the
  // entry.
  std::map<Name, std::shared_ptr<Key>, NameLess> subkeys;
  std::vector<Value> values;
  FILETIME written = Now();
  bool deleted = false;

  // The result points into the vector, so adding or erasing a value invalidates it.
  Value* FindValue(const Name& valueName) {
    for (Value& v : values)
      if (SameName(v.name, valueName)) return &v;
    return nullptr;
  }
};
using KeyPtr = std::shared_ptr<Key>;

struct Registry {
  // The body runs after the members below are initialised, so the machine root already exists
  // here.
  Registry() {
    KeyPtr software = Child(machine, u"Software");
    classes = Child(software, u"Classes");
  }
  // Callers must first check that the name is free: emplace keeps an existing entry, and the key
  // returned would then not be in the tree.
  static KeyPtr Child(const KeyPtr& parent, const Name& name) {
    auto child = std::make_shared<Key>();
    child->name = name;
    child->parent = parent.get();
    parent->subkeys.emplace(name, child);
    return child;
  }

  std::mutex lock;
  KeyPtr machine = std::make_shared<Key>(), user = std::make_shared<Key>(), users = std::make_shared<Key>();
  KeyPtr classes;  // HKEY_LOCAL_MACHINE\Software\Classes, which HKEY_CLASSES_ROOT shows
  // Each entry shares ownership of its key, which is what keeps a deleted key valid until its
  // handle is closed.
  std::map<uintptr_t, KeyPtr> handles;
  // Only ever grows, so a closed handle's number is not given to another key.
  uintptr_t lastHandle = 0x100;
};

// Built on first use; C++ guarantees that concurrent first calls construct it once.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// Resolves a handle with the registry locked; fails for unknown handles and deleted keys.
LSTATUS Resolve(Registry& r, HKEY key, KeyPtr& out) {
  if (key == HKEY_CLASSES_ROOT) out = r.classes;
  else if (key == HKEY_LOCAL_MACHINE) out = r.machine;
  else if (key == HKEY_CURRENT_USER) out = r.user;
  else if (key == HKEY_USERS) out = r.users;
  else {
    // The predefined roots are matched above because they have no entry in this map.
    auto found = r.handles.find(reinterpret_cast<uintptr_t>(key));
    if (found == r.handles.end()) return ERROR_INVALID_HANDLE;
    out = found->second;
  }
  // Checked after the lookup, so a key deleted while open is told apart from a handle that was
  // never given out.
  return out->deleted ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

// Needs the registry locked. Each call makes a separate handle, even for a key already open, and
// each needs its own RegCloseKey. The first number handed out is 0x104, the next 0x108.
HKEY NewHandle(Registry& r, KeyPtr key) {
  r.lastHandle += 4;
  r.handles.emplace(r.lastHandle, std::move(key));
  return reinterpret_cast<HKEY>(r.lastHandle);
}

// Splits a relative path at backslashes; empty components are skipped, a leading
// backslash is refused.
LSTATUS SplitPath(LPCWSTR path, std::vector<Name>& parts) {
  // A null path yields no parts, which callers treat as the key itself.
  if (!path) return ERROR_SUCCESS;
  if (path[0] == u'\\') return ERROR_BAD_PATHNAME;
  Name part;
  for (const char16_t* p = path;; ++p) {
    if (*p == u'\\' || *p == 0) {
      if (!part.empty()) parts.push_back(std::move(part));
      // Needed after the move, which leaves the string in an unspecified state.
      part.clear();
      if (*p == 0) break;
    } else {
      part.push_back(*p);
    }
  }
  return ERROR_SUCCESS;
}

// Walks down one subkey per part and returns null at the first one missing; with no parts it
// returns the starting key. Needs the registry locked.
KeyPtr Find(KeyPtr key, const std::vector<Name>& parts) {
  for (const Name& part : parts) {
    auto found = key->subkeys.find(part);
    if (found == key->subkeys.end()) return nullptr;
    key = found->second;
  }
  return key;
}

// Runs op(registry, key) with the registry locked and the handle resolved.
template <typename Op>
LSTATUS WithKey(HKEY handle, Op op) {
  // Allocation failures become a status here so that no bad_alloc from the operation crosses the C
  // interface.
  try {
    Registry& r = TheRegistry();
    // The mutex is not recursive: an operation must not call WithKey or any registry function that
    // locks.
    std::lock_guard<std::mutex> lock(r.lock);
    // Holds a reference while the operation runs, and is released before the lock because it is
    // declared after it. The operation may reassign it, as RegCreateKeyExW does.
    KeyPtr key;
    const LSTATUS status = Resolve(r, handle, key);
    return status == ERROR_SUCCESS ? op(r, key) : status;
  } catch (const std::bad_alloc&) {
    return ERROR_OUTOFMEMORY;
  }
}

// The key must have a parent, and the caller must hold its own KeyPtr: erasing the map entry drops
// the tree's reference, and the lines after it still write to the key.
void Detach(Key& key) {
  key.parent->subkeys.erase(key.name);
  key.parent = nullptr;
  key.deleted = true;
}

// Empties everything below the key but leaves the key itself attached and unflagged. Descendants
// are flagged before the map is cleared, since clearing may destroy them, and those with open
// handles must answer ERROR_KEY_DELETED from then on.
void DeleteSubtrees(Key& key) {
  for (auto& entry : key.subkeys) {
    DeleteSubtrees(*entry.second);
    entry.second->parent = nullptr;
    entry.second->deleted = true;
  }
  key.subkeys.clear();
}

// A string value that fits with room to spare gets a terminator it was stored without,
// as NT adds one.
void Terminate(DWORD type, BYTE* data, DWORD size, DWORD room, size_t unit) {
  // Empty data is left alone. Two UTF-16 units without a terminator take 4 bytes: with room for 6
  // a zero unit is added, with room for 5 nothing is.
  if (!IsString(type) || size < unit || size + unit > room) return;
  bool last = false;
  // Becomes true if any byte of the last unit is nonzero, meaning that the string is unterminated.
  for (size_t i = 0; i < unit; ++i) last = last || data[size - unit + i] != 0;
  if (last) std::memset(data + size, 0, unit);
}

// When data is given, bytes must be too; the callers check this. Without data the call only
// reports type and size. If the buffer is too small, the type and the needed size are still
// written but no data is.
LSTATUS CopyData(const Value& v, LPDWORD type, LPBYTE data, LPDWORD bytes) {
  const DWORD size = static_cast<DWORD>(v.data.size());
  if (type) *type = v.type;
  if (data) {
    if (size > *bytes) {
      *bytes = size;
      return ERROR_MORE_DATA;
    }
    // An empty vector may return a null pointer, which memcpy must not be given.
    if (size) std::memcpy(data, v.data.data(), size);
    // The size reported below stays the stored one, without any terminator added here.
    Terminate(v.type, data, size, *bytes, sizeof(char16_t));
  }
  if (bytes) *bytes = size;
  return ERROR_SUCCESS;
}

// The same value as the ANSI calls see it: strings in the ANSI code page.
Value ToAnsi(const Value& v) {
  if (!IsString(v.type)) return v;
  // The length is passed in units because the data may lack a terminator and REG_MULTI_SZ has
  // zeros between its strings.
  const std::string text = telo::posix::Narrow(reinterpret_cast<const char16_t*>(v.data.data()),
                                               static_cast<int>(v.data.size() / sizeof(char16_t)));
  return Value{v.name, v.type, std::vector<BYTE>(text.begin(), text.end())};
}

// Converts before measuring, so sizes count ANSI bytes: "abc" with its terminator is stored as 8
// bytes but reported as 4.
LSTATUS CopyAnsiData(const Value& wide, LPDWORD type, LPBYTE data, LPDWORD bytes) {
  const Value v = ToAnsi(wide);
  const DWORD size = static_cast<DWORD>(v.data.size());
  if (type) *type = v.type;
  if (data) {
    if (size > *bytes) {
      *bytes = size;
      return ERROR_MORE_DATA;
    }
    if (size) std::memcpy(data, v.data.data(), size);
    Terminate(v.type, data, size, *bytes, 1);
  }
  if (bytes) *bytes = size;
  return ERROR_SUCCESS;
}

// Copies name into a buffer of `room` characters; ERROR_MORE_DATA when it does not fit.
template <typename Char>
LSTATUS CopyName(const std::basic_string<Char>& name, Char* out, LPDWORD room) {
  // On entry the room includes the terminator, on success the count returned does not: "abc" needs
  // room for 4 and comes back as 3. On failure the caller's count is left as it was.
  if (name.size() >= *room) return ERROR_MORE_DATA;
  std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(Char));
  *room = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Hands out a copy, so that conversion and writes to the caller's buffers happen without the lock.
LSTATUS FindValueCopy(HKEY handle, LPCWSTR name, Value& out) {
  return WithKey(handle, [&](Registry&, KeyPtr& key) -> LSTATUS {
    // A null name must be replaced before it reaches the string constructor, which does not accept
    // one.
    const Value* v = key->FindValue(name ? name : u"");
    if (!v) return ERROR_FILE_NOT_FOUND;
    out = *v;
    return ERROR_SUCCESS;
  });
}

// Indexes follow the vector, so deleting a value moves the later ones down by one. A loop that
// deletes as it enumerates must not advance its index past them.
LSTATUS ValueAt(HKEY handle, DWORD index, Value& out) {
  return WithKey(handle, [&](Registry&, KeyPtr& key) -> LSTATUS {
    if (index >= key->values.size()) return ERROR_NO_MORE_ITEMS;
    out = key->values[index];
    return ERROR_SUCCESS;
  });
}

LSTATUS SubkeyAt(HKEY handle, DWORD index, Name& name, FILETIME& written) {
  return WithKey(handle, [&](Registry&, KeyPtr& key) -> LSTATUS {
    if (index >= key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
    auto it = key->subkeys.begin();
    // Map iterators step one at a time, so enumerating all subkeys by index takes quadratic time.
    std::advance(it, index);
    name = it->second->name;
    written = it->second->written;
    return ERROR_SUCCESS;
  });
}

// Key classes are not stored, so the class reads as empty: a terminator of one unit is written if
// there is room, and the length is 0.
void NoClass(LPDWORD classChars, void* keyClass, size_t unit) {
  if (keyClass && classChars && *classChars) std::memset(keyClass, 0, unit);
  if (classChars) *classChars = 0;
}

std::u16string WideOrEmpty(LPCSTR text) { return telo::posix::Widen(text); }

}  // namespace

extern "C" {

// Walks the path, adding the components that are missing; an existing one keeps the case it was
// created with. Class, options, access rights and security are ignored. A null or empty path opens
// a new handle to the key itself.
LSTATUS WINAPI RegCreateKeyExW(HKEY handle, LPCWSTR subKey, DWORD reserved, LPWSTR, DWORD, REGSAM,
                               LPSECURITY_ATTRIBUTES, PHKEY result, LPDWORD disposition) {
  if (reserved || !result) return ERROR_INVALID_PARAMETER;
  return WithKey(handle, [&](Registry& r, KeyPtr& key) -> LSTATUS {
    std::vector<Name> parts;
    if (const LSTATUS status = SplitPath(subKey, parts)) return status;
    bool created = false;
    for (const Name& part : parts) {
      auto found = key->subkeys.find(part);
      if (found != key->subkeys.end()) {
        key = found->second;
        continue;
      }
      key = Registry::Child(key, part);
      // Once one component is missing, all those after it are new too, so this also tells whether
      // the last key was created.
      created = true;
    }
    *result = NewHandle(r, key);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegOpenKeyExW(HKEY handle, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return WithKey(handle, [&](Registry& r, KeyPtr& key) -> LSTATUS {
    std::vector<Name> parts;
    if (const LSTATUS status = SplitPath(subKey, parts)) return status;
    // Unlike creation, a missing component fails the call and leaves the tree unchanged.
    KeyPtr found = Find(key, parts);
    if (!found) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(r, std::move(found));
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegCreateKeyW(HKEY handle, LPCWSTR subKey, PHKEY result) {
  return RegCreateKeyExW(handle, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result,
                         nullptr);
}

// An empty name hands back the same handle, as Windows does.
LSTATUS WINAPI RegOpenKeyW(HKEY handle, LPCWSTR subKey, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  // Since no new handle is made, closing the result also closes the handle passed in.
  if (!subKey || !*subKey) {
    *result = handle;
    return ERROR_SUCCESS;
  }
  return RegOpenKeyExW(handle, subKey, 0, KEY_ALL_ACCESS, result);
}

LSTATUS WINAPI RegCloseKey(HKEY handle) {
  // The predefined roots have no entry to release, so closing them succeeds and they stay usable.
  if (handle == HKEY_CLASSES_ROOT || handle == HKEY_LOCAL_MACHINE || handle == HKEY_CURRENT_USER ||
      handle == HKEY_USERS)
    return ERROR_SUCCESS;
  Registry& r = TheRegistry();
  // Declared before the guard so that it is destroyed after it; if this was the last reference,
  // the key is then freed without holding up other threads.
  KeyPtr closing;  // released after the lock
  std::lock_guard<std::mutex> lock(r.lock);
  auto found = r.handles.find(reinterpret_cast<uintptr_t>(handle));
  if (found == r.handles.end()) return ERROR_INVALID_HANDLE;
  closing = std::move(found->second);
  r.handles.erase(found);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExW(HKEY handle, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD bytes) {
  if (!data && bytes) return ERROR_NOACCESS;
  // A string counted without its terminator gets it back when the terminator follows.
  if (bytes >= sizeof(char16_t) && IsString(type)) {
    const char16_t* text = reinterpret_cast<const char16_t*>(data);
    const size_t chars = bytes / sizeof(char16_t);
    // For example, "ab" counted as 4 bytes with a zero unit after it is stored as 6 bytes; if the
    // last counted unit is already zero, the count stands.
    if (text[chars - 1] && !text[chars]) bytes += sizeof(char16_t);
  }
  return WithKey(handle, [&](Registry&, KeyPtr& key) -> LSTATUS {
    // Copied before the value is touched, so running out of memory leaves the old data in place.
    std::vector<BYTE> stored(data, data + bytes);
    const Name valueName = name ? name : u"";
    // Replacing keeps the value's position and the case of its original name; only type and data
    // change.
    if (Value* v = key->FindValue(valueName)) {
      v->type = type;
      v->data = std::move(stored);
    } else {
      key->values.push_back(Value{valueName, type, std::move(stored)});
    }
    key->written = Now();
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegQueryValueExW(HKEY handle, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD bytes) {
  if ((data && !bytes) || reserved) return ERROR_INVALID_PARAMETER;
  Value v;
  const LSTATUS status = FindValueCopy(handle, name, v);
  return status == ERROR_SUCCESS ? CopyData(v, type, data, bytes) : status;
}

LSTATUS WINAPI RegDeleteValueW(HKEY handle, LPCWSTR name) {
  return WithKey(handle, [&](Registry&, KeyPtr& key) -> LSTATUS {
    const Value* v = key->FindValue(name ? name : u"");
    if (!v) return ERROR_FILE_NOT_FOUND;
    // Turns the pointer into an index for erase, which keeps the remaining values in creation
    // order.
    key->values.erase(key->values.begin() + (v - key->values.data()));
    return ERROR_SUCCESS;
  });
}

// A key with subkeys and the root keys cannot be deleted.
LSTATUS WINAPI RegDeleteKeyW(HKEY handle, LPCWSTR subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return WithKey(handle, [&](Registry&, KeyPtr& key) -> LSTATUS {
    std::vector<Name> parts;
    if (const LSTATUS status = SplitPath(subKey, parts)) return status;
    // This reference keeps the key alive while Detach removes it from the tree.
    const KeyPtr target = Find(key, parts);
    if (!target) return ERROR_FILE_NOT_FOUND;
    // Without a parent there is no map to remove the key from, and Detach would follow a null
    // pointer.
    if (!target->parent || !target->subkeys.empty()) return ERROR_ACCESS_DENIED;
    Detach(*target);
    return ERROR_SUCCESS;
  });
}

// With a subkey name, that key goes with everything below it; without one, what the key
// holds goes and the key stays.
LSTATUS WINAPI RegDeleteTreeW(HKEY handle, LPCWSTR subKey) {
  return WithKey(handle, [&](Registry&, KeyPtr& key) -> LSTATUS {
    std::vector<Name> parts;
    if (const LSTATUS status = SplitPath(subKey, parts)) return status;
    const KeyPtr target = Find(key, parts);
    if (!target) return ERROR_FILE_NOT_FOUND;
    DeleteSubtrees(*target);
    // Only a null subKey keeps the key. An empty path finds the same key but goes on to the
    // removal below.
    if (!subKey) {
      target->values.clear();
      return ERROR_SUCCESS;
    }
    if (!target->parent) return ERROR_ACCESS_DENIED;
    Detach(*target);
    return ERROR_SUCCESS;
  });
}

LSTATUS WINAPI RegEnumKeyExW(HKEY handle, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                             LPWSTR keyClass, LPDWORD classChars, PFILETIME lastWrite) {
  if (reserved || !name || !nameChars) return ERROR_INVALID_PARAMETER;
  Name found;
  FILETIME written;
  LSTATUS status = SubkeyAt(handle, index, found, written);
  // On failure the call returns here, before class and time are written.
  if (status == ERROR_SUCCESS) status = CopyName(found, name, nameChars);
  if (status != ERROR_SUCCESS) return status;
  NoClass(classChars, keyClass, sizeof(WCHAR));
  if (lastWrite) *lastWrite = written;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumValueW(HKEY handle, DWORD index, LPWSTR name, LPDWORD nameChars, LPDWORD reserved,
                             LPDWORD type, LPBYTE data, LPDWORD bytes) {
  if (reserved || !nameChars || (data && !bytes)) return ERROR_INVALID_PARAMETER;
  Value v;
  LSTATUS status = ValueAt(handle, index, v);
  // The name is optional, but its length is reported either way. It is written before the data, so
  // ERROR_MORE_DATA from CopyData can come with a complete name.
  if (status == ERROR_SUCCESS && name) status = CopyName(v.name, name, nameChars);
  if (status != ERROR_SUCCESS) return status;
  *nameChars = static_cast<DWORD>(v.name.size());
  return CopyData(v, type, data, bytes);
}

LSTATUS WINAPI RegQueryInfoKeyW(HKEY handle, LPWSTR keyClass, LPDWORD classChars, LPDWORD reserved, LPDWORD subKeys,
                                LPDWORD maxSubKeyChars, LPDWORD maxClassChars, LPDWORD values,
                                LPDWORD maxValueNameChars, LPDWORD maxValueBytes, LPDWORD securityBytes,
                                PFILETIME lastWrite) {
  if (reserved) return ERROR_INVALID_PARAMETER;
  return WithKey(handle, [&](Registry&, KeyPtr& key) -> LSTATUS {
    // Maximums stay 0 for a key with nothing in it. Name lengths are in UTF-16 units without the
    // terminator, so a buffer needs one more; data sizes are in bytes as stored.
    DWORD maxSub = 0, maxName = 0, maxData = 0;
    for (const auto& entry : key->subkeys) maxSub = std::max(maxSub, static_cast<DWORD>(entry.first.size()));
    for (const Value& v : key->values) {
      maxName = std::max(maxName, static_cast<DWORD>(v.name.size()));
      maxData = std::max(maxData, static_cast<DWORD>(v.data.size()));
    }
    NoClass(classChars, keyClass, sizeof(WCHAR));
    if (subKeys) *subKeys = static_cast<DWORD>(key->subkeys.size());
    if (maxSubKeyChars) *maxSubKeyChars = maxSub;
    if (maxClassChars) *maxClassChars = 0;
    if (values) *values = static_cast<DWORD>(key->values.size());
    if (maxValueNameChars) *maxValueNameChars = maxName;
    if (maxValueBytes) *maxValueBytes = maxData;
    if (securityBytes) *securityBytes = 0;
    if (lastWrite) *lastWrite = key->written;
    return ERROR_SUCCESS;
  });
}

// The ANSI calls: names and string data in the ANSI code page, over the wide calls.
LSTATUS WINAPI RegCreateKeyExA(HKEY handle, LPCSTR subKey, DWORD reserved, LPSTR, DWORD options, REGSAM sam,
                               LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition) {
  const std::u16string wide = WideOrEmpty(subKey);
  // The null test uses the original pointer, because the converted string's pointer is never null.
  return RegCreateKeyExW(handle, subKey ? wide.c_str() : nullptr, reserved, nullptr, options, sam, security, result,
                         disposition);
}

LSTATUS WINAPI RegCreateKeyA(HKEY handle, LPCSTR subKey, PHKEY result) {
  return RegCreateKeyExA(handle, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result,
                         nullptr);
}

LSTATUS WINAPI RegOpenKeyExA(HKEY handle, LPCSTR subKey, DWORD options, REGSAM sam, PHKEY result) {
  const std::u16string wide = WideOrEmpty(subKey);
  return RegOpenKeyExW(handle, subKey ? wide.c_str() : nullptr, options, sam, result);
}

LSTATUS WINAPI RegOpenKeyA(HKEY handle, LPCSTR subKey, PHKEY result) {
  const std::u16string wide = WideOrEmpty(subKey);
  // Goes through RegOpenKeyW so that an empty name hands back the same handle here too.
  return RegOpenKeyW(handle, subKey ? wide.c_str() : nullptr, result);
}

LSTATUS WINAPI RegSetValueExA(HKEY handle, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD bytes) {
  if (!data && bytes) return ERROR_NOACCESS;
  const std::u16string wideName = WideOrEmpty(name);
  if (!IsString(type)) return RegSetValueExW(handle, wideName.c_str(), reserved, type, data, bytes);
  // For example, "abc" counted as 3 bytes with a zero after it becomes 4 and is stored as 8 bytes
  // of UTF-16.
  if (bytes && data[bytes - 1] && !data[bytes]) ++bytes;  // as the wide call does
  const std::u16string text = telo::posix::Widen(reinterpret_cast<const char*>(data), static_cast<int>(bytes));
  // A u16string keeps a zero unit after its last character, so the wide call finds a terminator
  // there and counts it in when nonempty text lacks one.
  return RegSetValueExW(handle, wideName.c_str(), reserved, type, reinterpret_cast<const BYTE*>(text.data()),
                        static_cast<DWORD>(text.size() * sizeof(char16_t)));
}

LSTATUS WINAPI RegQueryValueExA(HKEY handle, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD bytes) {
  if ((data && !bytes) || reserved) return ERROR_INVALID_PARAMETER;
  const std::u16string wideName = WideOrEmpty(name);
  Value v;
  // Uses the lookup helper rather than RegQueryValueExW, because the size to compare and report is
  // known only after conversion.
  const LSTATUS status = FindValueCopy(handle, wideName.c_str(), v);
  return status == ERROR_SUCCESS ? CopyAnsiData(v, type, data, bytes) : status;
}

LSTATUS WINAPI RegDeleteValueA(HKEY handle, LPCSTR name) {
  return RegDeleteValueW(handle, WideOrEmpty(name).c_str());
}

LSTATUS WINAPI RegDeleteKeyA(HKEY handle, LPCSTR subKey) {
  // Checked before converting: afterwards the pointer is never null and the wide call's own check
  // could not catch it.
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return RegDeleteKeyW(handle, WideOrEmpty(subKey).c_str());
}

LSTATUS WINAPI RegDeleteTreeA(HKEY handle, LPCSTR subKey) {
  const std::u16string wide = WideOrEmpty(subKey);
  // Null has to stay null here, since the wide call then empties the key instead of removing it.
  return RegDeleteTreeW(handle, subKey ? wide.c_str() : nullptr);
}

LSTATUS WINAPI RegEnumKeyExA(HKEY handle, DWORD index, LPSTR name, LPDWORD nameChars, LPDWORD reserved,
                             LPSTR keyClass, LPDWORD classChars, PFILETIME lastWrite) {
  if (reserved || !name || !nameChars) return ERROR_INVALID_PARAMETER;
  Name found;
  FILETIME written;
  LSTATUS status = SubkeyAt(handle, index, found, written);
  // Narrowed first, so the room and the returned length count bytes in the ANSI code page, not
  // UTF-16 units.
  if (status == ERROR_SUCCESS) status = CopyName(telo::posix::Narrow(found), name, nameChars);
  if (status != ERROR_SUCCESS) return status;
  NoClass(classChars, keyClass, 1);
  if (lastWrite) *lastWrite = written;
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumValueA(HKEY handle, DWORD index, LPSTR name, LPDWORD nameChars, LPDWORD reserved,
                             LPDWORD type, LPBYTE data, LPDWORD bytes) {
  if (reserved || !nameChars || (data && !bytes)) return ERROR_INVALID_PARAMETER;
  Value v;
  LSTATUS status = ValueAt(handle, index, v);
  // Converted once for both the copy and the length reported below; if the lookup failed, the name
  // is still empty and the status check returns.
  const std::string ansiName = telo::posix::Narrow(v.name);
  if (status == ERROR_SUCCESS && name) status = CopyName(ansiName, name, nameChars);
  if (status != ERROR_SUCCESS) return status;
  *nameChars = static_cast<DWORD>(ansiName.size());
  return CopyAnsiData(v, type, data, bytes);
}

}  // extern "C"

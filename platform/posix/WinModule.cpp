#include "WinModule.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "Utf.h"

// Modules over the dynamic loader. LoadLibrary and FreeLibrary count loads of their own so
// that DllMain sees one attach on the first load and one detach on the last free, as the
// Windows loader calls it; lookups see only what the module itself defines.
namespace {

typedef BOOL(WINAPI* DllMainProc)(HINSTANCE, DWORD, LPVOID);

struct Modules {
  std::recursive_mutex lock;  // DllMain may load and free other modules
  std::map<void*, ULONG> loads;
  std::set<void*> known;  // every handle handed out, so that others can be refused
  std::map<std::pair<void*, UINT>, std::u16string> wideStrings;  // read-only LoadStringW results
};

Modules& TheModules() {
  static Modules modules;
  return modules;
}

void* ProgramHandle() {
  static void* const program = dlopen(nullptr, RTLD_LAZY);
  return program;
}

// The loader handle behind an HMODULE, or null for one nobody handed out.
void* HandleOf(HMODULE module) {
  if (!module) return ProgramHandle();
  Modules& m = TheModules();
  std::lock_guard<std::recursive_mutex> lock(m.lock);
  void* handle = reinterpret_cast<void*>(module);
  return handle == ProgramHandle() || m.known.count(handle) ? handle : nullptr;
}

HMODULE Remember(void* handle) {
  Modules& m = TheModules();
  std::lock_guard<std::recursive_mutex> lock(m.lock);
  m.known.insert(handle);
  return reinterpret_cast<HMODULE>(handle);
}

link_map* MapOf(void* handle) {
  link_map* map = nullptr;
  return dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 ? map : nullptr;
}

// A symbol the module defines itself; dlsym alone would also search its dependencies.
void* OwnSymbol(void* handle, const char* name) {
  void* symbol = dlsym(handle, name);
  if (!symbol) return nullptr;
  Dl_info info;
  link_map* owner = nullptr;
  if (!dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP)) return nullptr;
  return owner == MapOf(handle) ? symbol : nullptr;
}

DllMainProc EntryOf(void* handle) { return reinterpret_cast<DllMainProc>(OwnSymbol(handle, "DllMain")); }

// Like Windows, a module whose DllMain refuses the attach is detached at once.
bool Attach(void* handle) {
  const DllMainProc entry = EntryOf(handle);
  if (!entry || entry(reinterpret_cast<HINSTANCE>(handle), DLL_PROCESS_ATTACH, nullptr)) return true;
  entry(reinterpret_cast<HINSTANCE>(handle), DLL_PROCESS_DETACH, nullptr);
  return false;
}

HMODULE Load(const std::string& path) {
  Modules& m = TheModules();
  std::lock_guard<std::recursive_mutex> lock(m.lock);
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  m.known.insert(handle);
  if (m.loads[handle]++) return reinterpret_cast<HMODULE>(handle);
  if (!Attach(handle)) {
    m.loads.erase(handle);
    dlclose(handle);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(handle);
}

std::string FileNameOf(void* handle) {
  const link_map* map = MapOf(handle);
  if (map && map->l_name && map->l_name[0]) return map->l_name;
  // The program's own entry has no name.
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

const TeloStringResource* FindString(void* handle, UINT id) {
  const auto* table = static_cast<const TeloStringResource*>(OwnSymbol(handle, "TeloStringTable"));
  if (!table) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  // Resource numbers are 16 bits; the high word of the request is ignored.
  for (; table->id; ++table)
    if (table->id == (id & 0xFFFF)) return table;
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// Copies text into a buffer of `room` units, truncating as Wine does (and Windows XP): a
// full buffer gets no terminator and the call reports ERROR_INSUFFICIENT_BUFFER.
template <typename Char>
DWORD CopyPath(const std::basic_string<Char>& text, Char* out, DWORD room) {
  if (text.size() < room) {
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(Char));
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(text.size());
  }
  std::memcpy(out, text.data(), room * sizeof(Char));
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return room;
}

}  // namespace

extern "C" {

HMODULE WINAPI LoadLibraryExA(LPCSTR fileName, HANDLE, DWORD) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Load(fileName);
}

HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Load(telo::posix::Narrow(fileName));
}

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) { return LoadLibraryExA(fileName, nullptr, 0); }
HMODULE WINAPI LoadLibraryW(LPCWSTR fileName) { return LoadLibraryExW(fileName, nullptr, 0); }

// Modules nobody loaded through LoadLibrary are pinned, as a program's imports are.
BOOL WINAPI FreeLibrary(HMODULE module) {
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  void* handle = HandleOf(module);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  Modules& m = TheModules();
  std::lock_guard<std::recursive_mutex> lock(m.lock);
  auto found = m.loads.find(handle);
  if (found == m.loads.end()) return TRUE;
  if (!--found->second) {
    m.loads.erase(found);
    if (const DllMainProc entry = EntryOf(handle)) entry(module, DLL_PROCESS_DETACH, nullptr);
    // The module may now go; another may later get the same handle.
    m.known.erase(handle);
    for (auto it = m.wideStrings.begin(); it != m.wideStrings.end();)
      it = it->first.first == handle ? m.wideStrings.erase(it) : std::next(it);
  }
  dlclose(handle);
  return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
  void* handle = HandleOf(module);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Ordinals (values below 0x10000) name nothing here.
  void* symbol = reinterpret_cast<uintptr_t>(name) > 0xFFFF ? OwnSymbol(handle, name) : nullptr;
  if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
  // The loader does not find the program by its path; Windows does.
  if (!name || FileNameOf(ProgramHandle()) == name) return reinterpret_cast<HMODULE>(ProgramHandle());
  void* handle = dlopen(name, RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);  // no reference is taken, as with Windows
  return Remember(handle);
}

HMODULE WINAPI GetModuleHandleW(LPCWSTR name) {
  return name ? GetModuleHandleA(telo::posix::Narrow(name).c_str()) : GetModuleHandleA(nullptr);
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD chars) {
  void* handle = HandleOf(module);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyPath(FileNameOf(handle), fileName, chars);
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD chars) {
  void* handle = HandleOf(module);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  return CopyPath(telo::posix::Widen(FileNameOf(handle).c_str()), fileName, chars);
}

// Windows' LoadStringA: no room is an error; a missing string reads as empty.
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bytes) {
  if (!bytes) return -1;
  void* handle = HandleOf(instance);
  const TeloStringResource* found = handle ? FindString(handle, id) : nullptr;
  size_t length = 0;
  if (found && bytes > 1) {
    const size_t room = static_cast<size_t>(bytes) - 1;
    length = std::strlen(found->text);
    // Cut at a character boundary, as the conversion from the wide resource does.
    if (length > room) {
      length = room;
      while (length && (static_cast<unsigned char>(found->text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(buffer, found->text, length);
  }
  buffer[length] = 0;
  return static_cast<int>(length);
}

// Windows' LoadStringW: with no room, hands out a read-only pointer to the string.
int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int chars) {
  if (!buffer) return 0;
  void* handle = HandleOf(instance);
  const TeloStringResource* found = handle ? FindString(handle, id) : nullptr;
  if (!found) return 0;
  Modules& m = TheModules();
  std::lock_guard<std::recursive_mutex> lock(m.lock);
  const std::u16string& text =
      m.wideStrings.try_emplace({handle, id & 0xFFFF}, telo::posix::Widen(found->text)).first->second;
  if (chars == 0) {
    *reinterpret_cast<const WCHAR**>(buffer) = text.c_str();
    return static_cast<int>(text.size());
  }
  const int length = std::min(chars - 1, static_cast<int>(text.size()));
  if (length <= 0) {
    if (chars > 1) buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, text.data(), static_cast<size_t>(length) * sizeof(WCHAR));
  buffer[length] = 0;
  return length;
}

}  // extern "C"

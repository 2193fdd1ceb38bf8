/*
 * Pins how the type library calls fail: loading a file that holds no type library, and loading or
 * unregistering a library id that is absent from the registry. Where the out pointer is checked,
 * it must still be null after the failure.
 */
#include "PlatformTestSupport.h"

namespace telo::test {
namespace {

// {0D4C6B2A-1E3F-4A5B-8C7D-9E0F1A2B3C4D}: a library nobody registered.
constexpr GUID kUnregistered = {0x0d4c6b2a, 0x1e3f, 0x4a5b, {0x8c, 0x7d, 0x9e, 0x0f, 0x1a, 0x2b, 0x3c, 0x4d}};

TEST(TypeLib, FilesWithoutATypeLibraryDoNotLoad) {
  OLECHAR program[MAX_PATH];
  // The running test program stands for a file that exists but holds no type library; the scratch
  // path stands for one that does not exist.
  ASSERT_GT(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  const char missing[] = TELO_SCRATCH_DIR "/no-such-library.tlb";
  // The length leaves out the terminating zero that sizeof counts.
  const OleString missingPath = AnsiToWide(missing, sizeof missing - 1);
  for (const OLECHAR* file : {static_cast<const OLECHAR*>(program), missingPath.c_str()}) {
    SCOPED_TRACE(WideToAnsi(OleString(file)));
    for (REGKIND kind : {REGKIND_NONE, REGKIND_REGISTER}) {
      ComPtr<ITypeLib> lib;
      EXPECT_EQ(LoadTypeLibEx(file, kind, lib.put()), TYPE_E_CANTLOADLIBRARY);
      EXPECT_EQ(lib.get(), nullptr);
    }
    ComPtr<ITypeLib> lib;
    EXPECT_EQ(LoadTypeLib(file, lib.put()), TYPE_E_CANTLOADLIBRARY);
  }
}

TEST(TypeLib, UnregisteredLibrariesAreNotFound) {
  ComPtr<ITypeLib> lib;
  EXPECT_EQ(LoadRegTypeLib(kUnregistered, 1, 0, 0x409, lib.put()), TYPE_E_LIBNOTREGISTERED);
  EXPECT_EQ(lib.get(), nullptr);
  EXPECT_EQ(UnRegisterTypeLib(kUnregistered, 1, 0, 0x409, SYS_WIN32), E_INVALIDARG);
}

}  // namespace
}  // namespace telo::test

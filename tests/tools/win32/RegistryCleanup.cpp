// flvtool leaves the servers beside it registered, as it says it does; the other test
// programs of the prefix expect it without them, so this program removes them at its end.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace telo::test {
namespace {

void Unregister(const std::string& module) {
  const std::string program = FLVTOOL_PROGRAM;
  const std::string path = program.substr(0, program.find_last_of("/\\") + 1) + module;
  const HMODULE loaded = LoadLibraryA(path.c_str());
  if (!loaded) return;
  using Entry = HRESULT(WINAPI*)();
  const auto entry =
      reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(loaded, "DllUnregisterServer")));
  ASSERT_TRUE(entry) << path;
  EXPECT_EQ(entry(), S_OK) << path;
}

class RegistryCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    Unregister("TeloFLVFile3.dll");
    Unregister("medialib.dll");
  }
};

[[maybe_unused]] ::testing::Environment* const kCleanup = ::testing::AddGlobalTestEnvironment(new RegistryCleanup);

}  // namespace
}  // namespace telo::test

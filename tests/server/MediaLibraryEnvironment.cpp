// The media library's reference module registered for the whole program, as beside a host:
// the external codec makes its format and frame transform through it.
#include <gtest/gtest.h>

#include <memory>

#include "MediaLibModule.h"

namespace telo::test {
namespace {

class MediaLibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    m_module = std::make_unique<MediaLibModule>(TELO_MEDIALIB_REFERENCE_MODULE);
    ASSERT_TRUE(m_module->Registered());
  }
  void TearDown() override {
    m_module.reset();
    CoUninitialize();
  }

 private:
  std::unique_ptr<MediaLibModule> m_module;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new MediaLibraryEnvironment);

}  // namespace
}  // namespace telo::test

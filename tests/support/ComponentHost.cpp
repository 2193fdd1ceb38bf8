#include "support/ComponentHost.h"

#include <memory>

#include "MediaLibModule.h"
#include "ServerModule.h"

namespace telo::test {

namespace {

// The server and the media library stay registered for the program, as after their
// installers ran, and are unregistered when it ends. TELO_HOST_MEDIALIB_MODULE names the
// media library module the program is built to use.
class HostRegistration : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_EQ(Server().registerServer(), S_OK);
    m_mediaLibrary = std::make_unique<MediaLibModule>(TELO_HOST_MEDIALIB_MODULE);
  }
  void TearDown() override {
    m_mediaLibrary.reset();
    EXPECT_EQ(Server().unregisterServer(), S_OK);
    CoUninitialize();
  }
  static const MediaLibModule* MediaLibrary() { return m_mediaLibrary.get(); }

 private:
  static inline std::unique_ptr<MediaLibModule> m_mediaLibrary;
};

[[maybe_unused]] ::testing::Environment* const g_registration =
    ::testing::AddGlobalTestEnvironment(new HostRegistration);

}  // namespace

LONG MediaLiveObjects() {
  const MediaLibModule* library = HostRegistration::MediaLibrary();
  return library ? library->LiveObjects() : -1;
}

ComPtr<IFLVFile3> ComponentHost::CreateFile3() {
  ComPtr<IFLVFile3> made;
  EXPECT_EQ(CoCreateInstance(CLSID_CFLVFile3, nullptr, CLSCTX_INPROC_SERVER, IID_IFLVFile3, made.put_void()), S_OK);
  return made;
}

void ComponentHost::SetUp() {
  file = CreateFile3();
  ASSERT_TRUE(file);
}

void ComponentHost::TearDown() {
  file.reset();
  EXPECT_EQ(MediaLiveObjects(), 0) << "media objects outlived the test";
  EXPECT_EQ(Server().canUnloadNow(), S_OK) << "an object of the server outlived the test";
}

LONG StatusOf(IFLVFile3* file) {
  LONG status = -1;
  EXPECT_EQ(file->get_Status(&status), S_OK);
  return status;
}

}  // namespace telo::test

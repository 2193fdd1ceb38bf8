// MediaLibrary tells hosts whether the codec objects really decode and encode: the reference
// backend's do not, FFmpeg's do.
#include "MediaLibTest.h"

namespace telo::test {
namespace {

VARIANT_BOOL HasCodecs() {
  ComPtr<IMediaLibrary> library = Create<IMediaLibrary>(CLSID_MediaLibrary);
  VARIANT_BOOL answer = 1;  // neither VARIANT_TRUE nor VARIANT_FALSE
  if (library) {
    EXPECT_EQ(library->get_HasCodecs(&answer), S_OK);
  }
  return answer;
}

TEST_F(MediaLibTest, TheReferenceLibrarySaysItHasNoCodecs) {
  EXPECT_EQ(HasCodecs(), VARIANT_FALSE);
  ComPtr<IMediaLibrary> library = Create<IMediaLibrary>(CLSID_MediaLibrary);
  ASSERT_TRUE(library);
  EXPECT_EQ(library->get_HasCodecs(nullptr), E_POINTER);
}

#ifdef TELO_MEDIALIB_FFMPEG_MODULE
class FfmpegLibraryTest : public ModuleFixture {
 protected:
  static void SetUpTestSuite() { RegisterModule(TELO_MEDIALIB_FFMPEG_MODULE); }
};

TEST_F(FfmpegLibraryTest, TheFfmpegLibrarySaysItHasCodecs) { EXPECT_EQ(HasCodecs(), VARIANT_TRUE); }
#endif

}  // namespace
}  // namespace telo::test

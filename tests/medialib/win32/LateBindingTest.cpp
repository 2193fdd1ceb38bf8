// Late binding to the library's objects through the type library the module registers.
#include "../MediaLibTest.h"
#include "support/win32/LateBound.h"

namespace telo::test {
namespace {

// Reaches properties through IDispatch: a name is looked up to get its id, and the id is then used
// to put or get the value. A value set late-bound is also read through the typed interface, to
// show that both reach the same object.
class LateBindingTest : public MediaLibTest {
 protected:
  static HRESULT Put(IDispatch* object, DISPID id, LONG value) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = value;
    return PutProperty(object, id, argument);
  }
  static LONG Get(IDispatch* object, DISPID id) {
    UniqueVariant result;
    EXPECT_EQ(GetProperty(object, id, &result), S_OK);
    // Any other variant type turns into -1, so a property of the wrong type fails the caller's
    // comparison.
    return result.type() == VT_I4 ? result.get().lVal : -1;
  }
};

TEST_F(LateBindingTest, NamesAndCallsComeFromTheRegisteredTypeLibrary) {
  ComPtr<IDispatch> format = Create<IDispatch>(CLSID_VideoFormat);
  UINT count = 0;
  EXPECT_EQ(format->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  const DISPID width = DispIdOf(format.get(), L"Width");
  // Checked as a literal because early-compiled callers can store dispatch ids, which a
  // renumbering would break.
  EXPECT_EQ(width, 604);
  EXPECT_EQ(Put(format.get(), width, 320), S_OK);
  ComPtr<IVideoFormat> typed;
  ASSERT_EQ(format.QueryTo(typed), S_OK);
  LONG value = 0;
  EXPECT_EQ(typed->get_Width(&value), S_OK);
  EXPECT_EQ(value, 320);
  EXPECT_EQ(Get(format.get(), width), 320);

  ComPtr<IDispatch> codec = Create<IDispatch>(CLSID_VideoCodec);
  EXPECT_EQ(Get(codec.get(), DispIdOf(codec.get(), L"State")), VideoCodecState_Idle);
  ComPtr<IDispatch> frame = Create<IDispatch>(CLSID_CompressedVideoFrame);
  EXPECT_EQ(Get(frame.get(), DispIdOf(frame.get(), L"MediaType")), MediaType_CompressedVideo);
}

}  // namespace
}  // namespace telo::test

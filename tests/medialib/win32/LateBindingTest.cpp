// Late binding to the library's objects through the type library the module registers.
#include "../MediaLibTest.h"

namespace telo::test {
namespace {

class LateBindingTest : public MediaLibTest {
 protected:
  static DISPID IdOf(IDispatch* object, const wchar_t* name) {
    OLECHAR text[64] = {};
    for (size_t i = 0; name[i] && i < 63; ++i) text[i] = static_cast<OLECHAR>(name[i]);
    LPOLESTR names[] = {text};
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, 0x409, &id), S_OK) << "name";
    return id;
  }
  static HRESULT Put(IDispatch* object, DISPID id, LONG value) {
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = value;
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&argument, &named, 1, 1};
    return object->Invoke(id, IID_NULL, 0x409, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
  }
  static LONG Get(IDispatch* object, DISPID id) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    UniqueVariant result;
    EXPECT_EQ(object->Invoke(id, IID_NULL, 0x409, DISPATCH_PROPERTYGET, &none, result.put(), nullptr, nullptr), S_OK);
    return result.type() == VT_I4 ? result.get().lVal : -1;
  }
};

TEST_F(LateBindingTest, NamesAndCallsComeFromTheRegisteredTypeLibrary) {
  ComPtr<IDispatch> format = Create<IDispatch>(CLSID_VideoFormat);
  UINT count = 0;
  EXPECT_EQ(format->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  const DISPID width = IdOf(format.get(), L"Width");
  EXPECT_EQ(width, 604);
  EXPECT_EQ(Put(format.get(), width, 320), S_OK);
  ComPtr<IVideoFormat> typed;
  ASSERT_EQ(format.QueryTo(typed), S_OK);
  LONG value = 0;
  EXPECT_EQ(typed->get_Width(&value), S_OK);
  EXPECT_EQ(value, 320);
  EXPECT_EQ(Get(format.get(), width), 320);

  ComPtr<IDispatch> codec = Create<IDispatch>(CLSID_VideoCodec);
  EXPECT_EQ(Get(codec.get(), IdOf(codec.get(), L"State")), VideoCodecState_Idle);
  ComPtr<IDispatch> frame = Create<IDispatch>(CLSID_CompressedVideoFrame);
  EXPECT_EQ(Get(frame.get(), IdOf(frame.get(), L"MediaType")), MediaType_CompressedVideo);
}

}  // namespace
}  // namespace telo::test

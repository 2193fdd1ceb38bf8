/*
 * Checks the error slot behind SetErrorInfo and GetErrorInfo, and the objects CreateErrorInfo
 * makes. The slot tests install a FakeError and follow its count: setting adds a reference, and
 * getting moves that reference to the caller and empties the slot, so whoever gets an object must
 * release it. The other tests fill an object through ICreateErrorInfo and read it back through
 * IErrorInfo on the same object, the last one passing it through the slot as well.
 */
#include <thread>

#include "PlatformTestSupport.h"

namespace telo::test {
namespace {

// An IErrorInfo the test owns, to watch the slot's references.
class FakeError final : public CountedObject<IErrorInfo> {
 public:
  FakeError() { Answer(IID_IErrorInfo); }
  // The getters refuse because the slot tests compare only pointers and counts; the fields are
  // tested on real CreateErrorInfo objects.
  HRESULT STDMETHODCALLTYPE GetGUID(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD*) override { return E_NOTIMPL; }
};

// The slot needs no apartment; each test leaves its thread's slot empty.
class ErrorSlot : public ::testing::Test {
 protected:
  // The slot belongs to the thread and outlasts a test, so an object left there earlier would
  // spoil the S_FALSE expected from an empty slot.
  void SetUp() override { SetErrorInfo(0, nullptr); }
  // Runs after the body's locals are destroyed, so a test must take its own FakeError out of the
  // slot before it ends.
  void TearDown() override { SetErrorInfo(0, nullptr); }
};

TEST_F(ErrorSlot, GetHandsTheObjectOverAndEmptiesTheSlot) {
  FakeError error;
  IErrorInfo* taken = reinterpret_cast<IErrorInfo*>(&error);  // overwritten by the call
  EXPECT_EQ(GetErrorInfo(0, &taken), S_FALSE);
  EXPECT_EQ(taken, nullptr);

  ASSERT_EQ(SetErrorInfo(0, &error), S_OK);
  EXPECT_EQ(error.Refs(), 2) << "the slot holds a reference";
  ASSERT_EQ(GetErrorInfo(0, &taken), S_OK);
  EXPECT_EQ(taken, &error);
  EXPECT_EQ(error.Refs(), 2) << "the slot's reference went to the caller";
  EXPECT_EQ(GetErrorInfo(0, &taken), S_FALSE);
  EXPECT_EQ(taken, nullptr);
  // Gives back the reference that GetErrorInfo handed over, taking the count from 2 to 1.
  error.Release();
}

TEST_F(ErrorSlot, SettingReplacesAndReleasesTheOldObject) {
  FakeError first, second;
  ASSERT_EQ(SetErrorInfo(0, &first), S_OK);
  ASSERT_EQ(SetErrorInfo(0, &second), S_OK);
  // The first object went from 1 to 2 when installed and back to 1 when replaced, while the second
  // now stands at 2.
  EXPECT_EQ(first.Refs(), 1);
  EXPECT_EQ(second.Refs(), 2);
  // Setting null is the way to empty the slot without receiving the object; the slot's reference
  // is released.
  ASSERT_EQ(SetErrorInfo(0, nullptr), S_OK);
  EXPECT_EQ(second.Refs(), 1);
  IErrorInfo* taken = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &taken), S_FALSE);
}

TEST_F(ErrorSlot, ReservedArgumentMustBeZero) {
  FakeError error;
  IErrorInfo* taken = nullptr;
  EXPECT_EQ(SetErrorInfo(1, &error), E_INVALIDARG);
  // A refused call must not keep a reference to the object it was given.
  EXPECT_EQ(error.Refs(), 1);
  EXPECT_EQ(GetErrorInfo(1, &taken), E_INVALIDARG);
  EXPECT_EQ(GetErrorInfo(0, nullptr), E_INVALIDARG);
}

TEST_F(ErrorSlot, EachThreadHasItsOwn) {
  FakeError mine, theirs;
  ASSERT_EQ(SetErrorInfo(0, &mine), S_OK);
  // Both start as failures, so neither expected result can come from a call that never ran.
  HRESULT before = E_FAIL, after = E_FAIL;
  IErrorInfo* seen = nullptr;
  std::thread([&] {
    IErrorInfo* taken = nullptr;
    before = GetErrorInfo(0, &taken);
    SetErrorInfo(0, &theirs);
    // Takes the object out again before the thread ends, so its count does not depend on what
    // thread exit does with the slot. The reference travels out in seen and is released at the end
    // of the test.
    after = GetErrorInfo(0, &seen);
  }).join();
  EXPECT_EQ(before, S_FALSE);
  EXPECT_EQ(after, S_OK);
  EXPECT_EQ(seen, &theirs);
  IErrorInfo* taken = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &taken), S_OK);
  // The other thread's set and get left this thread's object in place.
  EXPECT_EQ(taken, &mine);
  taken->Release();
  seen->Release();
}

TEST(CreateErrorInfo, FieldsRoundTrip) {
  ComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
  constexpr GUID kInterface = {0x6baecc0a, 0xe6ce, 0x422c, {0x9c, 0xd1, 0xad, 0x4e, 0xe5, 0x82, 0x14, 0x86}};
  OleString source = OLESTR("TeloFLVFile3.TeloFLVFile3.1"), description = OLESTR("File format error.");
  EXPECT_EQ(create->SetGUID(kInterface), S_OK);
  EXPECT_EQ(create->SetSource(source.data()), S_OK);
  EXPECT_EQ(create->SetDescription(description.data()), S_OK);
  EXPECT_EQ(create->SetHelpContext(42), S_OK);

  ComPtr<IErrorInfo> info;
  // Both pointers lead to one object, so fields set later through create show up through info.
  ASSERT_EQ(create.QueryTo(info), S_OK);
  GUID guid{};
  EXPECT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_EQ(guid, kInterface);
  UniqueBstr text;
  EXPECT_EQ(info->GetSource(text.put()), S_OK);
  EXPECT_EQ(OleString(text.get()), source);
  EXPECT_EQ(info->GetDescription(text.put()), S_OK);
  EXPECT_EQ(OleString(text.get()), description);
  EXPECT_EQ(info->GetHelpFile(text.put()), S_OK);
  EXPECT_EQ(text.get(), nullptr) << "an unset string reads as null";
  DWORD context = 0;
  EXPECT_EQ(info->GetHelpContext(&context), S_OK);
  EXPECT_EQ(context, 42u);
  EXPECT_EQ(info->GetSource(nullptr), E_INVALIDARG);

  // Setting again replaces; the object keeps its own copy of what it was given.
  description[0] = OLESTR('X');
  EXPECT_EQ(info->GetDescription(text.put()), S_OK);
  EXPECT_EQ(OleString(text.get()), OleString(OLESTR("File format error.")));
  // Null clears the field: reading it then succeeds and yields a null string, as for a field never
  // set.
  EXPECT_EQ(create->SetSource(nullptr), S_OK);
  EXPECT_EQ(info->GetSource(text.put()), S_OK);
  EXPECT_EQ(text.get(), nullptr);
}

TEST(CreateErrorInfo, ObjectSpeaksForTheInterfaceItNames) {
  ComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
  ASSERT_EQ(create->SetGUID(IID_IDispatch), S_OK);
  ComPtr<ISupportErrorInfo> support;
  ASSERT_EQ(create.QueryTo(support), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_OK);
  // S_FALSE is the answer for an interface other than the one named by SetGUID, even for IUnknown,
  // which the object does implement.
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(support->QueryInterface(IID_IConnectionPoint, unknown.put_void()), E_NOINTERFACE);
}

TEST(CreateErrorInfo, InstalledObjectIsTheOneReadBack) {
  ComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
  OleString description = OLESTR("Unknown Error");
  create->SetDescription(description.data());
  ComPtr<IErrorInfo> installed;
  // SetErrorInfo takes an IErrorInfo, so the creating interface has to be queried for it first.
  ASSERT_EQ(create.QueryTo(installed), S_OK);
  ASSERT_EQ(SetErrorInfo(0, installed.get()), S_OK);
  ComPtr<IErrorInfo> read;
  // Reading also empties the slot, which matters here because this test does not use the ErrorSlot
  // fixture to clear it.
  ASSERT_EQ(GetErrorInfo(0, read.put()), S_OK);
  EXPECT_EQ(read.get(), installed.get());
  UniqueBstr text;
  ASSERT_EQ(read->GetDescription(text.put()), S_OK);
  EXPECT_EQ(OleString(text.get()), description);
}

}  // namespace
}  // namespace telo::test

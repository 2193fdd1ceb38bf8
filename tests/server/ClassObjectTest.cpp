// The module's class objects, aggregation, interface sets and unload rule, through the
// entry points of the loaded module as a host reaches them.
#include <gtest/gtest.h>

#include "ServerModule.h"
#include "TeloFLVFile3.h"
#include "platform/Resources.h"

namespace telo::test {
namespace {

// The test below expects the module to have no class for this id; giving a real class this value
// would break it.
const GUID kUnknownClass = {0x1b2c3d4e, 0x5f60, 0x4172, {0x83, 0x94, 0xa5, 0xb6, 0xc7, 0xd8, 0xe9, 0xfa}};

// One row of the table the tests loop over. The class id and default interface are references and
// the lists hold pointers, so they must refer to ids that outlive the row, as the global constants
// used below do.
struct ClassCase {
  const char* name;
  const CLSID& clsid;
  const IID& defaultInterface;
  std::vector<const IID*> answered;
  std::vector<const IID*> refused;
};

// The table is built on the first call and then shared by the tests. QueryInterface must succeed
// for the ids in the first list of a row and give E_NOINTERFACE for those in the second, so a
// change to a class's interface set has to be made here too.
const std::vector<ClassCase>& Classes() {
  static const std::vector<ClassCase> cases = {
      {"CTeloExternalCodec", CLSID_CTeloExternalCodec, IID_ITeloExternalCodec,
       {&IID_ITeloExternalCodec, &IID_IDispatch, &IID_IProvideClassInfo},
       {&IID_IProvideClassInfo2, &IID_IConnectionPointContainer, &IID_ISupportErrorInfo, &IID_IFLVFile3,
        &IID_ITeloFLVFileEx, &IID_ITeloFLVFileOptions, &IID_IClassFactory}},
      {"CFLVFile3", CLSID_CFLVFile3, IID_IFLVFile3,
       {&IID_IFLVFile3, &IID_ITeloVideoFileTemplate, &IID_IDispatch, &IID_ITeloFLVFileEx,
        &IID_ITeloFLVFileOptions, &IID_IConnectionPointContainer, &IID_IProvideClassInfo2, &IID_IProvideClassInfo},
       {&IID_ISupportErrorInfo, &IID_ITeloExternalCodec, &IID_IClassFactory}},
  };
  return cases;
}

// Records a failure without stopping the test, so the result can be empty; callers that go on to
// use the factory assert it first. The reference returned keeps the module loaded until it is
// released.
ComPtr<IClassFactory> ClassObject(REFCLSID clsid) {
  ComPtr<IClassFactory> factory;
  EXPECT_EQ(Server().getClassObject(clsid, IID_IClassFactory, factory.put_void()), S_OK);
  return factory;
}

// An outer object that keeps its own count and hands out itself for IUnknown.
class OuterObject final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid != IID_IUnknown) return E_NOINTERFACE;
    *object = this;
    // A successful QueryInterface hands out a counted reference, which the receiver gives back
    // through Release.
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  // Reaching zero deletes nothing, since the test keeps this object on its stack. The count starts
  // at 1 for the test itself, so 1 means nobody else holds it.
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 1;
};

// TearDown runs after the test body has returned, when its local ComPtrs have already let go, so
// S_FALSE there points to a reference or server lock left behind.
class ClassObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Server().module, nullptr); }
  // Every test releases what it made: the module must be unloadable again.
  void TearDown() override { EXPECT_EQ(Server().canUnloadNow(), S_OK); }
};

TEST_F(ClassObjectTest, OnlyTheTwoClassesHaveClassObjects) {
  // Starts non-null so that the check for nullptr proves the failed call cleared it.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(Server().getClassObject(kUnknownClass, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(Server().getClassObject(CLSID_CFLVFile3, IID_IClassFactory, nullptr), E_POINTER);
  for (const ClassCase& c : Classes()) {
    ComPtr<IClassFactory> first = ClassObject(c.clsid);
    ComPtr<IClassFactory> second = ClassObject(c.clsid);
    // Both references are still held here, so equal addresses mean the same object and not memory
    // used again.
    EXPECT_EQ(first.get(), second.get()) << c.name << ": one class object for the module's life";
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(Server().getClassObject(c.clsid, IID_IUnknown, unknown.put_void()), S_OK) << c.name;
  }
}

TEST_F(ClassObjectTest, CreateInstanceAnswersExactlyTheClassInterfaces) {
  for (const ClassCase& c : Classes()) {
    ComPtr<IClassFactory> factory = ClassObject(c.clsid);
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->CreateInstance(nullptr, c.defaultInterface, nullptr), E_POINTER) << c.name;
    ComPtr<IUnknown> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.put_void()), S_OK) << c.name;
    for (const IID* iid : c.answered) {
      ComPtr<IUnknown> answer;
      ASSERT_EQ(object->QueryInterface(*iid, answer.put_void()), S_OK) << c.name << " " << Narrow(GuidText(*iid));
      ComPtr<IUnknown> identity;
      // COM identity: asking for IUnknown through whichever interface must lead back to the same
      // pointer, which is how hosts tell whether two interfaces belong to one object.
      ASSERT_EQ(answer->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
      EXPECT_EQ(identity.get(), object.get()) << c.name << ": one identity";
    }
    for (const IID* iid : c.refused) {
      // Reset to a non-null value for each id, so each refusal has to clear it anew.
      void* answer = reinterpret_cast<void*>(1);
      EXPECT_EQ(object->QueryInterface(*iid, &answer), E_NOINTERFACE) << c.name << " " << Narrow(GuidText(*iid));
      EXPECT_EQ(answer, nullptr);
    }
  }
}

TEST_F(ClassObjectTest, AggregationOnlyThroughTheInnerUnknown) {
  for (const ClassCase& c : Classes()) {
    ComPtr<IClassFactory> factory = ClassObject(c.clsid);
    ASSERT_TRUE(factory);
    OuterObject outer;
    void* refused = reinterpret_cast<void*>(1);
    // With an outer object, only IUnknown may be requested at creation: the outer object needs the
    // inner unknown to control the inner object's lifetime.
    EXPECT_EQ(factory->CreateInstance(&outer, c.defaultInterface, &refused), CLASS_E_NOAGGREGATION) << c.name;
    EXPECT_EQ(refused, nullptr);

    // Declared after the outer object and so released before it is destroyed. Holding the inner
    // unknown leaves the outer count at 1; the interface fetched next raises it to 2.
    ComPtr<IUnknown> inner;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, inner.put_void()), S_OK) << c.name;
    ASSERT_NE(inner.get(), static_cast<IUnknown*>(&outer));
    ComPtr<IUnknown> interfacePointer;
    ASSERT_EQ(inner->QueryInterface(c.defaultInterface, interfacePointer.put_void()), S_OK) << c.name;
    // The inner object's interfaces count and answer for the outer object.
    EXPECT_EQ(outer.refs, 2u) << c.name;
    ComPtr<IUnknown> identity;
    ASSERT_EQ(interfacePointer->QueryInterface(IID_IUnknown, identity.put_void()), S_OK);
    EXPECT_EQ(identity.get(), static_cast<IUnknown*>(&outer)) << c.name;
    // The identity pointer is the outer object itself and added a third count. Dropping it and the
    // interface brings the count from 3 back to 1.
    identity = nullptr;
    interfacePointer = nullptr;
    EXPECT_EQ(outer.refs, 1u) << c.name;
    EXPECT_EQ(Server().canUnloadNow(), S_FALSE) << c.name << ": the inner object is alive";
  }
}

TEST_F(ClassObjectTest, ModuleStaysWhileAnythingHoldsIt) {
  ASSERT_EQ(Server().canUnloadNow(), S_OK);
  for (const ClassCase& c : Classes()) {
    ComPtr<IClassFactory> factory = ClassObject(c.clsid);
    ASSERT_TRUE(factory);
    EXPECT_EQ(Server().canUnloadNow(), S_FALSE) << c.name << ": class object held";
    ComPtr<IUnknown> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.put_void()), S_OK);
    // The factory goes first, so that the object alone accounts for the S_FALSE that follows.
    factory = nullptr;
    EXPECT_EQ(Server().canUnloadNow(), S_FALSE) << c.name << ": object alive";
    object = nullptr;
    EXPECT_EQ(Server().canUnloadNow(), S_OK) << c.name;

    factory = ClassObject(c.clsid);
    ASSERT_EQ(factory->LockServer(TRUE), S_OK);
    // The lock must last beyond the reference it was made through. It is undone through a class
    // object fetched anew, so the lock count cannot belong to one caller's pointer.
    factory = nullptr;
    EXPECT_EQ(Server().canUnloadNow(), S_FALSE) << c.name << ": server locked";
    factory = ClassObject(c.clsid);
    ASSERT_EQ(factory->LockServer(FALSE), S_OK);
    factory = nullptr;
    EXPECT_EQ(Server().canUnloadNow(), S_OK) << c.name;
  }
}

// Returns an empty pointer, with the failure recorded, when there is no factory. The factory is
// released on return, which leaves the object as the only thing holding the module.
ComPtr<IUnknown> NewObject(REFCLSID clsid) {
  ComPtr<IUnknown> object;
  ComPtr<IClassFactory> factory = ClassObject(clsid);
  if (factory) {
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.put_void()), S_OK);
  }
  return object;
}

// An enumerator outlives the object that handed it out and still holds the module.
TEST_F(ClassObjectTest, EnumeratorsHoldTheModule) {
  ComPtr<IUnknown> object = NewObject(CLSID_CFLVFile3);
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(object.QueryTo(container), S_OK);
  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(container->EnumConnectionPoints(points.put()), S_OK);
  // From here the enumerator is the only holder, yet it must still deliver a working connection
  // point.
  container = nullptr;
  object = nullptr;
  ComPtr<IConnectionPoint> point;
  ULONG fetched = 0;
  ASSERT_EQ(points->Next(1, point.put(), &fetched), S_OK);
  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(point->EnumConnections(connections.put()), S_OK);
  point = nullptr;
  points = nullptr;
  EXPECT_EQ(Server().canUnloadNow(), S_FALSE) << "a connection enumerator is alive";
  // The last holder goes here; TearDown then checks that the module can be unloaded.
  connections = nullptr;
}

TEST_F(ClassObjectTest, FileObjectNamesItsEventInterfaceAndRefusesLateBinding) {
  ComPtr<IUnknown> object = NewObject(CLSID_CFLVFile3);
  ComPtr<IProvideClassInfo2> classInfo;
  ASSERT_EQ(object.QueryTo(classInfo), S_OK);
  GUID guid{};
  EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid), S_OK);
  EXPECT_EQ(guid, DIID__IFLVFile3Events);
  // Seeded with a valid answer, so the comparison with GUID_NULL shows that the failed call wiped
  // it.
  guid = DIID__IFLVFile3Events;
  EXPECT_EQ(classInfo->GetGUID(0, &guid), E_FAIL);
  EXPECT_EQ(guid, GUID_NULL);
  EXPECT_EQ(classInfo->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, nullptr), E_POINTER);

  ComPtr<IDispatch> dispatch;
  ASSERT_EQ(object.QueryTo(dispatch), S_OK);
  // A local array, because LPOLESTR points to characters that are not const and so cannot take a
  // literal.
  OLECHAR name[] = OLESTR("Status");
  LPOLESTR names[] = {name};
  DISPID id = 0;
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  UniqueVariant result;
  EXPECT_EQ(dispatch->Invoke(300001, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, result.put(), nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
  // One type information exactly when the type library provides it.
  UINT count = 7;
  // The count starts at 7, which is neither accepted answer, so a call that left it untouched
  // would fail the comparison below.
  ASSERT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  ComPtr<ITypeInfo> info;
  EXPECT_EQ(count, SUCCEEDED(dispatch->GetTypeInfo(0, 0, info.put())) ? 1u : 0u);
}

}  // namespace
}  // namespace telo::test

// MediaClass against CoCreateInstance: the same objects and the same failures, with the
// class looked up once, at the first creation, and held until released.
#include "MediaLibTest.h"
#include "support/CountingClassObject.h"
#include "support/ErrorObject.h"

namespace telo::test {
namespace {

// A class no module registers.
const CLSID kNowhere = {0x5d1e2a47, 0x0c3b, 0x4f8e, {0x9a, 0x61, 0x3e, 0x22, 0x70, 0x15, 0xb4, 0xc8}};

using MediaClassTest = MediaLibTest;

LONG MediaTypeOf(IAudioData* sound) {
  LONG type = 0;
  EXPECT_EQ(sound->get_MediaType(&type), S_OK);
  return type;
}

TEST_F(MediaClassTest, LooksTheClassUpAtTheFirstCreationAndHoldsItUntilReleased) {
  CountingClassObject counted(CLSID_AudioData, CountingClassObject::Found(CLSID_AudioData));
  {
    MediaClass buffers(CLSID_AudioData);
    EXPECT_EQ(counted.LookUps(), 0) << "nothing is looked up before the first creation";
    for (int i = 0; i < 3; ++i) {
      ComPtr<IAudioData> made;
      ASSERT_EQ(buffers.Create(made), S_OK);
      EXPECT_EQ(MediaTypeOf(made.get()), MediaType_Audio);
    }
    EXPECT_EQ(counted.LookUps(), 1);
    EXPECT_EQ(counted.Creations(), 3);
    EXPECT_TRUE(buffers.Holds());
    EXPECT_EQ(counted.HeldElsewhere(), 1);
    buffers.Release();
    EXPECT_EQ(counted.HeldElsewhere(), 0);
    EXPECT_EQ(MediaTypeOf(buffers.Make<IAudioData>().get()), MediaType_Audio);
    EXPECT_EQ(counted.LookUps(), 2) << "looked up again after the release";
  }
  EXPECT_EQ(counted.HeldElsewhere(), 0) << "let go with its owner";
}

TEST_F(MediaClassTest, FailsAsCoCreateInstanceDoesAndKeepsNothingThatFailed) {
  MediaClass nowhere(kNowhere);
  ComPtr<IUnknown> direct, made;
  const HRESULT unregistered = CoCreateInstance(kNowhere, nullptr, CLSCTX_ALL, IID_IUnknown, direct.put_void());
  EXPECT_EQ(unregistered, REGDB_E_CLASSNOTREG);
  EXPECT_EQ(nowhere.Create(IID_IUnknown, made.put_void()), unregistered);
  EXPECT_FALSE(made);
  EXPECT_FALSE(nowhere.Holds());
  {
    // Creations that fail: the class object's own failure and error object, and the
    // class looked up again at the next creation, as CoCreateInstance does each time.
    CountingClassObject failing(kNowhere, nullptr, E_OUTOFMEMORY, OLESTR("no room for the object"));
    EXPECT_EQ(CoCreateInstance(kNowhere, nullptr, CLSCTX_ALL, IID_IUnknown, direct.put_void()), E_OUTOFMEMORY);
    const ErrorObject fromDirect = TakeErrorObject();
    EXPECT_EQ(nowhere.Create(IID_IUnknown, made.put_void()), E_OUTOFMEMORY);
    const ErrorObject fromHeld = TakeErrorObject();
    EXPECT_TRUE(fromHeld.present);
    EXPECT_EQ(fromHeld.description, fromDirect.description);
    EXPECT_FALSE(made);
    EXPECT_FALSE(nowhere.Holds());
    EXPECT_EQ(failing.HeldElsewhere(), 0);
    EXPECT_EQ(nowhere.Create(IID_IUnknown, made.put_void()), E_OUTOFMEMORY);
    EXPECT_EQ(failing.LookUps(), 3);
  }
  {
    // A class registered after a failed look-up is found at the next creation.
    CountingClassObject late(kNowhere, CountingClassObject::Found(CLSID_AudioData));
    ComPtr<IAudioData> sound;
    EXPECT_EQ(nowhere.Create(sound), S_OK);
    EXPECT_TRUE(sound);
    nowhere.Release();
  }
  // An interface the object does not answer.
  ComPtr<IVideoFormat> wrong;
  EXPECT_EQ(MediaClass(CLSID_AudioData).Create(wrong), E_NOINTERFACE);
  EXPECT_FALSE(wrong);
}

}  // namespace
}  // namespace telo::test

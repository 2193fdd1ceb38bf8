// The media classes CFLVFile3 makes its frames and sound buffers of: each class object is
// looked up at the object's first creation of that class and held until the object is
// released, so that reading costs no look-up a frame.
#include <gtest/gtest.h>

#include "ReaderFixture.h"
#include "WithheldClass.h"
#include "support/CountingClassObject.h"

namespace telo::test {
namespace {

using HeldClassesTest = ReaderFixture;

// Ten frames and ten tags of 16-bit stereo PCM, 40 ms apart.
FlvBuilder TenOfEach() {
  FlvBuilder flv;
  for (uint32_t i = 0; i < 10; ++i) {
    flv.Video(40 * i, Pattern(20, static_cast<uint8_t>(i)), i == 0 ? 1 : 2);
    flv.Audio(40 * i, std::vector<uint8_t>(1764, static_cast<uint8_t>(i)), PcmAudio());
  }
  return flv;
}

TEST_F(HeldClassesTest, EveryFrameAndSoundBufferComesThroughOneLookUp) {
  CountingClassObject frames(CLSID_CompressedVideoFrame, CountingClassObject::Found(CLSID_CompressedVideoFrame));
  CountingClassObject buffers(CLSID_AudioData, CountingClassObject::Found(CLSID_AudioData));
  file = CreateFile3();
  EXPECT_EQ(frames.LookUps() + buffers.LookUps(), 0) << "looked up at the first frame, not with the object";
  ASSERT_EQ(Open(TenOfEach()), S_OK);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ReadFrame().bytes, Pattern(20, static_cast<uint8_t>(i)));
    EXPECT_EQ(ReadSamples(1764).pcm, std::vector<uint8_t>(1764 * 4, static_cast<uint8_t>(i)));
  }
  EXPECT_EQ(frames.LookUps(), 1);
  EXPECT_GE(frames.Creations(), 10);
  EXPECT_EQ(buffers.LookUps(), 1);
  EXPECT_GE(buffers.Creations(), 20) << "a compressed and a delivered buffer a read";
  EXPECT_EQ(frames.HeldElsewhere(), 1);
  EXPECT_EQ(buffers.HeldElsewhere(), 1);
  file.reset();
  EXPECT_EQ(frames.HeldElsewhere(), 0) << "let go with the object";
  EXPECT_EQ(buffers.HeldElsewhere(), 0);
}

// Once held, a class object serves the object whatever is registered later; a class taken
// away before its first use fails that use and every one until it is back.
TEST_F(HeldClassesTest, AClassIsHeldFromItsFirstUse) {
  ASSERT_EQ(Open(TenOfEach()), S_OK);  // opening decodes the first sound
  {
    const WithheldClass buffers(CLSID_AudioData);
    EXPECT_TRUE(ReadSamples(10).present);
    const WithheldClass frames(CLSID_CompressedVideoFrame);
    ComPtr<IUnknown> delivered;
    EXPECT_EQ(file->ReadVideo(delivered.put()), S_OK);
    EXPECT_FALSE(delivered) << "the frame's class was first wanted while withheld";
  }
  EXPECT_EQ(ReadFrame().bytes, Pattern(20, 1));
}

}  // namespace
}  // namespace telo::test

// A new CFLVFile3 and its simple properties.
#include <gtest/gtest.h>

#include <vector>

#include "TeloMedia.h"
#include "support/ComponentHost.h"
#include "support/TestCodec.h"

namespace telo::test {
namespace {

using LifecycleTest = ComponentHost;

// Each out variable starts at a value the getter is not expected to give, so a getter that
// returned S_OK without writing would be caught: the times start at -1 and must read 0.
TEST_F(LifecycleTest, NewObjectHasNoFile) {
  EXPECT_EQ(StatusOf(file.get()), 0);
  double value = -1;
  for (auto get : {&IFLVFile3::get_videoDuration, &IFLVFile3::get_audioDuration, &IFLVFile3::get_videoCurrentTime,
                   &IFLVFile3::get_audioCurrentTime, &IFLVFile3::get_dataDuration, &IFLVFile3::get_dataCurrentTime}) {
    value = -1;
    EXPECT_EQ((file.get()->*get)(&value), S_OK);
    EXPECT_EQ(value, 0.0);
  }
  LONG count = -1;
  EXPECT_EQ(file->get_videoTracksCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(file->get_audioTracksCount(&count), S_OK);
  EXPECT_EQ(count, 0);
  // The variable holds 0 from the call above, so reading -1 shows that it was written; -1 stands
  // for no data track, since 0 is a valid number.
  EXPECT_EQ(file->get_dataTrackNumber(&count), S_OK);
  EXPECT_EQ(count, -1);
  VARIANT_BOOL seek = 0;
  EXPECT_EQ(file->get_SeekEnabled(&seek), S_OK);
  // The value is 1, not VARIANT_TRUE, which is -1; a comparison with VARIANT_TRUE would fail here.
  EXPECT_EQ(seek, 1);
}

TEST_F(LifecycleTest, TrackCountsStoreAnyValue) {
  // The negative value shows that the setters apply no range check, and the closing 0 puts the
  // counts back to those of a new object.
  for (LONG value : {5, -3, 0}) {
    LONG read = 99;
    EXPECT_EQ(file->put_videoTracksCount(value), S_OK);
    EXPECT_EQ(file->get_videoTracksCount(&read), S_OK);
    EXPECT_EQ(read, value);
    EXPECT_EQ(file->put_audioTracksCount(value), S_OK);
    EXPECT_EQ(file->get_audioTracksCount(&read), S_OK);
    EXPECT_EQ(read, value);
  }
}

TEST_F(LifecycleTest, UnusedMembersWriteTheirFixedValues) {
  ComPtr<IUnknown> object;
  LONG number = 7;
  VARIANT_BOOL flag = 7;
  EXPECT_EQ(file->ReadData(object.put()), S_OK);
  EXPECT_FALSE(object);
  EXPECT_EQ(file->get_SeekMode(&number), S_OK);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(file->get_CompressedAudio(&flag), S_OK);
  EXPECT_EQ(flag, 0);
  // The getter above left 0 here, so the marker is set again. The setter accepts VARIANT_TRUE and
  // the property still reads 0.
  flag = 7;
  EXPECT_EQ(file->put_CompressedVideo(VARIANT_TRUE), S_OK);
  EXPECT_EQ(file->get_CompressedVideo(&flag), S_OK);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(file->get_availableDataFormat(0, object.put()), S_OK);
  EXPECT_FALSE(object);
}

// The video FourCCs offered for writing: H.263 always, VP6 variants only when a Video for
// Windows codec for them is installed when the object is made.
std::vector<DWORD> OfferedFourCCs(IFLVFile3* file) {
  std::vector<DWORD> fourccs;
  LONG count = 0;
  EXPECT_EQ(file->get_availableVideoFormatsCount(&count), S_OK);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IUnknown> offered;
    EXPECT_EQ(file->get_availableVideoFormat(i, offered.put()), S_OK);
    ComPtr<IVideoFormat> format;
    // A format of another kind is reported without ending the loop, so the caller still compares
    // the rest of the list, which is then one entry short.
    if (offered.QueryTo(format) != S_OK) {
      ADD_FAILURE() << "offered format " << i << " is no video format";
      continue;
    }
    LONG fourcc = 0;
    EXPECT_EQ(format->get_FourCC(&fourcc), S_OK);
    fourccs.push_back(static_cast<DWORD>(fourcc));
  }
  return fourccs;
}

TEST_F(LifecycleTest, OffersH263TheInstalledVp6CodecsAndH264) {
  EXPECT_EQ(OfferedFourCCs(file.get()), (std::vector<DWORD>{Fourcc("H263"), Fourcc("AVC1")}));
  // The fixture's object exists before the codec is installed and withCodec is made after it; that
  // order is what the last two expectations tell apart.
  CodecBehaviour vp61;
  vp61.fourcc = Fourcc("VP61");
  TestCodec codec(vp61);
  ASSERT_TRUE(codec.Install());
  const ComPtr<IFLVFile3> withCodec = CreateFile3();
  EXPECT_EQ(OfferedFourCCs(withCodec.get()), (std::vector<DWORD>{Fourcc("H263"), Fourcc("VP61"), Fourcc("AVC1")}));
  // The list is made with the object: the one made before keeps its own.
  EXPECT_EQ(OfferedFourCCs(file.get()), (std::vector<DWORD>{Fourcc("H263"), Fourcc("AVC1")}));
}

}  // namespace
}  // namespace telo::test

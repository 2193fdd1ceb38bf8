// VP6 video through the object's own external codec and an installed Video for Windows
// compressor, and what happens when either is missing or refuses.
#include <gtest/gtest.h>

#include <vector>

#include "support/Expected.h"
#include "ClassOverride.h"
#include "TeloMedia.h"
#include "WritingFixture.h"
#include "support/TestCodec.h"

namespace telo::test {
namespace {

using Vp6WritingTest = WritingFixture;

constexpr uint8_t kVideoTag = 9;

// VP6 goes through the object's own external codec: the compressor's output behind the
// adjustment byte 0, codec id 4.
TEST_F(Vp6WritingTest, Vp6FramesGoThroughTheInstalledCompressor) {
  TestCodec codec(CompressorFor(Fourcc("VP62")));
  ASSERT_TRUE(codec.Install());
  file = CreateFile3();
  LONG offered = 0;
  ASSERT_EQ(file->get_availableVideoFormatsCount(&offered), S_OK);
  ASSERT_EQ(offered, 3);  // H263, VP62, AVC1
  ChooseVideo(25.0, 1);
  ASSERT_EQ(Create(), S_OK);
  for (int k = 0; k < 3; ++k) ASSERT_EQ(WriteVideoAt(k * 40.0, 40), S_OK);
  const FlvFileView view = CloseAndRead();

  EXPECT_EQ(view.MetadataNumber("videocodecid"), 4.0);
  const std::vector<FlvTagView> tags = view.TagsOfType(kVideoTag);
  ASSERT_EQ(tags.size(), 3u);
  for (uint8_t k = 0; k < 3; ++k) {
    const FlvTagView& tag = tags[k];
    ASSERT_EQ(tag.dataSize, TestCodec::kMaxFrameBytes + 2);
    EXPECT_EQ(tag.data[0], 0x14);  // no key-frame interval: every frame is a key frame
    EXPECT_EQ(tag.data[1], 0);
    // The compressor's own frame: its FourCC, then the frame number.
    EXPECT_EQ(std::vector<uint8_t>(tag.data.begin() + 2, tag.data.begin() + 10),
              (std::vector<uint8_t>{'V', 'P', '6', '2', k, 0, 0, 0}));
  }
  EXPECT_EQ(view.TimestampsOfType(kVideoTag), (std::vector<uint32_t>{0, 40, 80}));
}

// The external codec flags inter frames 0, which a tag would take for a key frame; they
// are written as inter frames, the compressor's key frames as key frames.
TEST_F(Vp6WritingTest, CompressorsInterFramesAreWrittenAsInterFrames) {
  TestCodec codec(CompressorFor(Fourcc("VP62")));
  ASSERT_TRUE(codec.Install());
  file = CreateFile3();
  ComPtr<IUnknown> offered;
  ASSERT_EQ(file->get_availableVideoFormat(1, offered.put()), S_OK);
  ComPtr<IVideoFormat> format;
  ASSERT_EQ(offered.QueryTo(format), S_OK);
  ASSERT_EQ(format->SetDefaults(), S_OK);  // a key frame every 50 frames
  ASSERT_EQ(format->put_FourCC(static_cast<LONG>(Fourcc("VP62"))), S_OK);
  ASSERT_EQ(format->put_CodecKind(0), S_OK);
  ASSERT_EQ(format->put_Width(kWidth), S_OK);
  ASSERT_EQ(format->put_Height(kHeight), S_OK);
  ASSERT_EQ(format->put_FrameRate(25.0), S_OK);
  ASSERT_EQ(file->put_videoFormat(format.get()), S_OK);
  ASSERT_EQ(file->put_videoTracksCount(1), S_OK);
  ASSERT_EQ(Create(), S_OK);
  for (int k = 0; k < 3; ++k) ASSERT_EQ(WriteVideoAt(k * 40.0, 40), S_OK);
  const std::vector<FlvTagView> tags = CloseAndRead().TagsOfType(kVideoTag);
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0].data[0], 0x14);
  EXPECT_EQ(tags[1].data[0], 0x24);
  EXPECT_EQ(tags[2].data[0], 0x24);
}

TEST_F(Vp6WritingTest, Vp6CompressorRefusingTheFormatFailsTheCreate) {
  TestCodec codec(CompressorFor(Fourcc("VP61")));
  ASSERT_TRUE(codec.Install());
  file = CreateFile3();
  ChooseVideo(25.0, 1);
  codec.Behaviour().refuse24BitInput = true;
  EXPECT_EQ(Create(), kVideoFormatUnsupported);
  EXPECT_EQ(TakeErrorDescription(), "Video format unsupported.");
  EXPECT_EQ(StatusOf(file.get()), 0);
  EXPECT_EQ(file->CloseFile(), S_OK);
}

// Without its external codec (its frame transform could not be made) the object cannot
// write VP6, at creation or later.
TEST_F(Vp6WritingTest, Vp6WithoutTheExternalCodecIsUnsupported) {
  {
    const ClassOverride noTransform(CLSID_VideoFrameTransform, nullptr);
    ASSERT_TRUE(noTransform.Active());
    file = CreateFile3();
  }
  ComPtr<IUnknown> offered;
  ASSERT_EQ(file->get_availableVideoFormat(0, offered.put()), S_OK);
  ComPtr<IVideoFormat> format;
  ASSERT_EQ(offered.QueryTo(format), S_OK);
  ASSERT_EQ(format->put_FourCC(static_cast<LONG>(Fourcc("VP62"))), S_OK);
  ASSERT_EQ(format->put_FrameRate(25.0), S_OK);
  ASSERT_EQ(file->put_videoFormat(format.get()), S_OK);
  ASSERT_EQ(file->put_videoTracksCount(1), S_OK);
  EXPECT_EQ(Create(), kVideoFormatUnsupported);
  ASSERT_EQ(file->CloseFile(), S_OK);

  ASSERT_EQ(file->put_videoFormat(format.get()), S_OK);
  ASSERT_EQ(Create(), S_OK);  // no video track: no encoder to start
  EXPECT_EQ(WriteVideoAt(0, 40), kVideoFormatUnsupported);
  EXPECT_EQ(CloseAndRead().bytes.size(), kEmptyWrittenFileBytes);
}

}  // namespace
}  // namespace telo::test

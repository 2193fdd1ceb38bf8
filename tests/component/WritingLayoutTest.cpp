// The layout of a written file: the header, the first previous-tag size and the
// fixed-size onMetaData record that closing rewrites in place.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/Expected.h"
#include "FlvFileView.h"
#include "format/CFLV_Header.h"
#include "format/CFLV_ScriptData.h"
#include "format/CFLV_TemplateData.h"
#include "format/CFlashInputStream.h"
#include "MediaObjects.h"
#include "WritingFixture.h"

namespace telo::test {
namespace {

using WritingLayoutTest = WritingFixture;

// Highest byte first, whatever the host's byte order: 208 in 3 bytes gives 0, 0, 208.
void PutBigEndian(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A property takes 11 bytes plus its name: a 2-byte name length, the name, the type marker and 8
// bytes of value. The size does not depend on the value, which is what lets closing overwrite the
// record in place.
void PutNumber(std::vector<uint8_t>& out, const std::string& name, double value) {
  PutBigEndian(out, name.size(), 2);
  out.insert(out.end(), name.begin(), name.end());
  out.push_back(0);  // AMF0 number
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutBigEndian(out, bits, 8);
}

// The 219-byte onMetaData tag and its previous-tag size, written out by hand.
std::vector<uint8_t> ExpectedRecord(const std::vector<std::pair<std::string, double>>& items) {
  // The AMF0 string marker 2, then the 16-bit length of the name, 10.
  std::vector<uint8_t> body = {2, 0, 10};
  const std::string name = "onMetaData";
  body.insert(body.end(), name.begin(), name.end());
  body.push_back(8);  // ECMA array
  PutBigEndian(body, items.size(), 4);
  for (const auto& [key, value] : items) PutNumber(body, key, value);
  body.insert(body.end(), {0, 0, 9});  // the object-end marker
  std::vector<uint8_t> tag = {18};
  // For the nine items of RecordOf this is 208: 18 bytes up to the item count, 99 plus 88 letters
  // of names for the items, and 3 for the end marker.
  PutBigEndian(tag, body.size(), 3);
  PutBigEndian(tag, 0, 7);  // timestamp, extended byte, stream id
  tag.insert(tag.end(), body.begin(), body.end());
  // The size is taken before its own four bytes are added, so it is 11 + 208 = 219 and the whole
  // result is 223 bytes.
  PutBigEndian(tag, tag.size(), 4);
  return tag;
}

// The order of the items counts, as the records are compared byte for byte. Data rates are in
// kilobits, so a format's bit rate of 450000 appears as 450. The audio delay and audio codec id
// are the same in every record expected here.
std::vector<std::pair<std::string, double>> RecordOf(double duration, double width, double height, double videoRate,
                                                     double frameRate, double codec, double audioRate) {
  return {{"duration", duration}, {"width", width},         {"height", height},      {"videodatarate", videoRate},
          {"framerate", frameRate}, {"videocodecid", codec}, {"audiodatarate", audioRate},
          {"audiodelay", 0.0},      {"audiocodecid", 2.0}};
}

TEST_F(WritingLayoutTest, CreateAndCloseWritesHeaderAndRecordOnly) {
  ASSERT_EQ(Create(), S_OK);
  EXPECT_EQ(StatusOf(file.get()), 2);
  EXPECT_EQ(file->CloseFile(), S_OK);
  EXPECT_EQ(StatusOf(file.get()), 0);

  // Signature, version 1, no track flags and the header length 9, followed by the first
  // previous-tag size of 0: 13 bytes in front of the record.
  std::vector<uint8_t> expected = {'F', 'L', 'V', 1, 0, 0, 0, 0, 9, 0, 0, 0, 0};
  // With no format chosen the record still carries default rates, 700 for video and 128 for audio,
  // and video codec id 2.
  const std::vector<uint8_t> record = ExpectedRecord(RecordOf(0, 0, 0, 700, 0, 2, 128));
  expected.insert(expected.end(), record.begin(), record.end());
  ASSERT_EQ(record.size(), 223u);
  EXPECT_EQ(output.Read(), expected);
}

TEST_F(WritingLayoutTest, RecordTakesTheChosenFormatsAndADurationOfZero) {
  ChooseVideo(25.0, 0, 450000);
  ChooseAudio(22050, 1, 16, 64000);
  // The Choose helpers set both counts to 1. Taking them back to 0 shows that the record follows
  // the chosen formats, not the tracks, and that no encoder is needed for it.
  ASSERT_EQ(file->put_videoTracksCount(0), S_OK);
  ASSERT_EQ(file->put_audioTracksCount(0), S_OK);
  ASSERT_EQ(Create(), S_OK);
  const FlvFileView view = CloseAndRead();
  ASSERT_EQ(view.bytes.size(), kEmptyWrittenFileBytes);
  EXPECT_EQ(std::vector<uint8_t>(view.bytes.begin() + 13, view.bytes.end()),
            ExpectedRecord(RecordOf(0, kWidth, kHeight, 450, 25, 2, 64)));
}

TEST_F(WritingLayoutTest, HeaderFlagsFollowTheTrackCounts) {
  struct Case {
    bool video;
    bool audio;
    uint8_t flags;
  };
  // One file object serves all cases, and CloseFile clears its track counts. The third case relies
  // on this: a video track left over from the second would give 0x05 instead of 0x04.
  for (const Case& c : {Case{false, false, 0x00}, Case{true, false, 0x01}, Case{false, true, 0x04},
                        Case{true, true, 0x05}}) {
    SCOPED_TRACE(testing::Message() << "video " << c.video << " audio " << c.audio);
    if (c.video) ChooseVideo(25.0);
    if (c.audio) ChooseAudio(44100);
    ASSERT_EQ(Create(), S_OK);
    EXPECT_EQ(StatusOf(file.get()), 2);
    const FlvFileView view = CloseAndRead();
    ASSERT_TRUE(view.wellFormed);
    EXPECT_EQ(view.flags, c.flags);
  }
}

// The record at closing lands on the provisional one: same place, same size, nothing after
// it moved.
TEST_F(WritingLayoutTest, ClosingRewritesTheRecordInPlace) {
  ChooseVideo(25.0);
  ASSERT_EQ(Create(), S_OK);
  ASSERT_EQ(WriteVideoAt(0, 10000), S_OK);  // one long frame fills 250 slots
  // Read while the file is still open, so this copy holds the provisional record. The tags must
  // already be on disk for the comparison below to work.
  const std::vector<uint8_t> beforeClose = output.Read();
  const FlvFileView view = CloseAndRead();

  ASSERT_TRUE(view.wellFormed);
  EXPECT_EQ(view.bytes.size(), beforeClose.size());
  EXPECT_EQ(view.TagsOfType(9).size(), 250u);
  // Compares everything behind the record, which is where a record of another size would shift or
  // overwrite the first video tag.
  EXPECT_TRUE(std::equal(view.bytes.begin() + kEmptyWrittenFileBytes, view.bytes.end(), beforeClose.begin() + kEmptyWrittenFileBytes));
  ASSERT_EQ(view.tags.front().type, 18);
  EXPECT_EQ(view.tags.front().previousTagSize, 219u);
  // The duration is now 250 / 25 = 10 seconds. The audio rate is the default 128, since no audio
  // format was chosen.
  EXPECT_EQ(std::vector<uint8_t>(view.bytes.begin() + 13, view.bytes.begin() + kEmptyWrittenFileBytes),
            ExpectedRecord(RecordOf(10.0, kWidth, kHeight, 300, 25, 2, 128)));
}

// The format layer, reading the file as the opening code does, finds the same record.
TEST_F(WritingLayoutTest, ClosingRecordReadsBackThroughTheFormatLayer) {
  ChooseVideo(25.0);
  ASSERT_EQ(Create(), S_OK);
  for (int k = 0; k < 250; ++k) ASSERT_EQ(WriteVideoAt(k * 40.0, 40), S_OK);
  ASSERT_EQ(file->CloseFile(), S_OK);

  CFlashInputStream stream;
  ASSERT_TRUE(stream.OpenRead(output.WidePath().c_str()));
  CFLV_Header header;
  ASSERT_TRUE(header.Read(stream));
  // Starts at 1 so that the 0 expected below must have been read from the file. The reads follow
  // the file's order, each beginning where the last one ended.
  uint32_t previous = 1;
  ASSERT_TRUE(stream.ReadField(previous, FLV_UI32, 0));
  EXPECT_EQ(previous, 0u);
  CFLV_TemplateData tag;
  ASSERT_TRUE(tag.Read(stream));
  ASSERT_EQ(tag.GetType(), 18);
  // The body alone; the 11 bytes of tag header bring it to the 219 read next.
  EXPECT_EQ(tag.DataSize, 208);
  ASSERT_TRUE(stream.ReadField(previous, FLV_UI32, 0));
  EXPECT_EQ(previous, 219u);
  const auto* script = dynamic_cast<const CFLV_ScriptData*>(tag.GetBody());
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->Name, OleString(OLESTR("onMetaData")));
  ASSERT_EQ(script->GetItemCount(), 9);
  const ScriptDataPair* duration = nullptr;
  // Duration comes first in the record, so it is item 0; 250 frames at 25 a second make it 10.
  ASSERT_EQ(script->GetItem(duration, 0), 1);
  EXPECT_EQ(duration->Name, OleString(OLESTR("duration")));
  ASSERT_EQ(duration->Value.type(), VT_R8);
  EXPECT_DOUBLE_EQ(duration->Value.get().dblVal, 10.0);
}

}  // namespace
}  // namespace telo::test

// Writing onto a full disk: from the start (/dev/full), or midway (a file size limit). The
// writes that reach the full disk fail with the table's file access error, CloseFile still
// closes and resets, the object writes its next file whole, and what reached the disk
// reads back up to the last whole tag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaObjects.h"
#include "WritingFixture.h"
#include "reliability/FileSizeLimit.h"
#include "reliability/ReadEverything.h"
#include "support/Expected.h"

namespace telo::test {
namespace {

constexpr uint8_t kVideoTag = 9;

// The scratch folder's drive (Z: under Wine) reaches the same file system.
std::string DevFull() {
  const std::string scratch = TELO_SCRATCH_DIR;
  return scratch.rfind("Z:", 0) == 0 ? "Z:/dev/full" : "/dev/full";
}

class WriteFaults : public WritingFixture {
 protected:
  // After a failure: closing succeeds or reports a table error, and the object is reset
  // and writes a good file next.
  void ExpectClosedAndReusable() {
    const HRESULT closed = file->CloseFile();
    EXPECT_TRUE(closed == S_OK || reliability::IsTableError(closed)) << std::hex << closed;
    EXPECT_EQ(StatusOf(file.get()), 0);
    TempFile next("next.flv");
    ChooseVideo(25.0);
    const UniqueBstr path = UniqueBstr::Copy(next.WidePath().c_str());
    ASSERT_EQ(file->CreateFileA(path.get()), S_OK);
    EXPECT_EQ(WriteVideoAt(0, 40), S_OK);
    ASSERT_EQ(file->CloseFile(), S_OK);
    const FlvFileView view = FlvFileView::Parse(next.Read());
    EXPECT_TRUE(view.wellFormed);
    EXPECT_EQ(view.TagsOfType(kVideoTag).size(), 1u);
  }

  std::vector<uint8_t> m_samples = std::vector<uint8_t>(1152 * 4 * 4);  // four MP3 frames' worth
};

TEST_F(WriteFaults, ADiskFullFromTheStartFailsTheCreate) {
  ChooseVideo(25.0);
  ChooseAudio(44100);
  const UniqueBstr full = UniqueBstr::Copy(Wide(DevFull()).c_str());
  EXPECT_EQ(file->CreateFileA(full.get()), kFileAccessError);
  EXPECT_EQ(StatusOf(file.get()), 0);
  EXPECT_EQ(WriteVideoAt(0, 40), kInvalidOperation);
  EXPECT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, m_samples).get()), kInvalidOperation);
  ExpectClosedAndReusable();
}

// The disk fills a few frames after the limit is set, wherever the encoder's frame sizes put
// that; a tag cut off by it still reads back with the bytes that reached the disk.
TEST_F(WriteFaults, ADiskThatFillsMidwayFailsEveryWriteFromThere) {
  ChooseVideo(25.0);
  ChooseAudio(44100);
  ASSERT_EQ(Create(), S_OK);
  int written = 0;
  for (; written < 3; ++written) ASSERT_EQ(WriteVideoAt(written * 40.0, 40), S_OK);
  const size_t before = output.Read().size();
  const size_t limit = before + (before - kEmptyWrittenFileBytes) * 5 / 6;  // room for two and a half frames
  {
    const FileSizeLimit full(limit);
    if (!full.Active()) GTEST_SKIP() << "no file size limit on this platform";
    HRESULT hr = S_OK;
    for (int i = 0; i < 1000 && hr == S_OK; ++i) {
      hr = WriteVideoAt(written * 40.0, 40);
      if (hr == S_OK) ++written;
    }
    EXPECT_EQ(hr, kFileAccessError);
    EXPECT_EQ(WriteVideoAt(written * 40.0 + 40, 40), kFileAccessError);
    EXPECT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, m_samples).get()), kFileAccessError);
    // The record lies within what the disk took; the sound the encoder still held does not.
    const HRESULT closed = file->CloseFile();
    EXPECT_TRUE(closed == S_OK || closed == kFileAccessError) << std::hex << closed;
    EXPECT_EQ(StatusOf(file.get()), 0);
  }
  const size_t size = output.Read().size();
  EXPECT_LE(size, limit);
  const auto outcome = reliability::ReadEverything(*file.get(), output.Path(), size);
  EXPECT_EQ(outcome.open, S_OK);
  EXPECT_EQ(outcome.unexpected, S_OK) << outcome.unexpectedIn;
  // Read to the end, then again from the start: each pass the whole tags, and the cut one.
  EXPECT_GE(outcome.frames, 2 * written);
  EXPECT_LE(outcome.frames, 2 * (written + 1));
  ExpectClosedAndReusable();
}

}  // namespace
}  // namespace telo::test

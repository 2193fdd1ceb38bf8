// Damaged files through COM: the frames on both sides of the damage are delivered, the
// stretches passed over are told through ITeloFLVFileEx, and progress and cancel work
// while the opening searches past the damage.
#include <gtest/gtest.h>

#include <random>

#include "ProgressSink.h"
#include "ReaderFixture.h"
#include "support/Expected.h"

namespace telo::test {
namespace {

// Both fields are whole byte counts carried as doubles, exact up to 2^53, so the comparison needs
// no tolerance.
struct Stretch {
  double offset;
  double bytes;
  bool operator==(const Stretch& o) const { return offset == o.offset && bytes == o.bytes; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Stretch; a failed comparison then shows sizes and offsets instead of raw memory.
void PrintTo(const Stretch& s, std::ostream* out) { *out << s.bytes << " bytes at " << s.offset; }

// The standard fixes the sequence of mt19937 for a given seed, so each run searches through the
// same garbage.
std::vector<uint8_t> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

// Ten key frames of 100 bytes, each payload its own pattern, 40 ms apart.
FlvBuilder TenFrames() {
  FlvBuilder flv;
  // All are key frames, so losing one leaves its neighbours decodable.
  for (uint32_t i = 0; i < 10; ++i) flv.Video(40 * i, Pattern(100, static_cast<uint8_t>(i)), 1);
  return flv;
}

// `garbage` in front of tag `at`.
std::vector<uint8_t> WithGarbage(const FlvBuilder& flv, size_t at, const std::vector<uint8_t>& garbage) {
  // Works on a copy: the offsets in `flv` keep describing the undamaged file, and from tag `at` on
  // they are short by the garbage's size.
  std::vector<uint8_t> bytes = flv.Bytes();
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(flv.TagOffsets()[at]), garbage.begin(), garbage.end());
  return bytes;
}

class DamagedFilesTest : public ReaderFixture {
 protected:
  ComPtr<ITeloFLVFileEx> Extension() {
    ComPtr<ITeloFLVFileEx> extension;
    EXPECT_EQ(file->QueryInterface(IID_ITeloFLVFileEx, extension.put_void()), S_OK);
    return extension;
  }
  // Reads the list afresh from whatever `file` holds now. The -1 values show up a call that
  // succeeds without writing its results: such a count gives no stretches, such a stretch matches
  // no real one.
  std::vector<Stretch> Damaged() {
    const ComPtr<ITeloFLVFileEx> extension = Extension();
    LONG count = -1;
    EXPECT_EQ(extension->get_DamagedCount(&count), S_OK);
    std::vector<Stretch> stretches;
    for (LONG i = 0; i < count; ++i) {
      Stretch s{-1, -1};
      EXPECT_EQ(extension->GetDamaged(i, &s.offset, &s.bytes), S_OK);
      stretches.push_back(s);
    }
    return stretches;
  }
};

TEST_F(DamagedFilesTest, FramesOnBothSidesOfTheDamageAreDeliveredAndTheStretchIsTold) {
  const FlvBuilder flv = TenFrames();
  const uint64_t fourth = flv.TagOffsets()[4];
  std::vector<uint8_t> bytes = WithGarbage(flv, 4, RandomBytes(1500, 1));
  // And the seventh tag's header, 1500 bytes later now, zeroed.
  const uint64_t seventh = flv.TagOffsets()[7] + 1500;
  // Only the 11 header bytes are wiped. Payload and trailing size stay, but without a header the
  // frame cannot be found, so frame 7 is missing from the list below.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(seventh), 11, 0);
  ASSERT_EQ(OpenPath(Write(bytes)), S_OK);
  for (uint8_t i : {0, 1, 2, 3, 4, 5, 6, 8, 9}) {
    const Frame frame = ReadFrame();
    ASSERT_TRUE(frame.present) << int{i};
    EXPECT_EQ(frame.bytes, Pattern(100, i));
    EXPECT_DOUBLE_EQ(frame.time, 40.0 * i);
  }
  EXPECT_FALSE(ReadFrame().present);
  // Offsets are positions in the damaged file. The garbage starts where tag 4 used to, so that
  // offset needs no shift. The second stretch is the whole tag: 11 header bytes, 1 codec byte, 100
  // of payload and 4 of trailing size make 116.
  EXPECT_EQ(Damaged(), (std::vector<Stretch>{{double(fourth), 1500}, {double(seventh), 116}}));
}

TEST_F(DamagedFilesTest, TheStretchesAreTheOpenFilesOnly) {
  const ComPtr<ITeloFLVFileEx> extension = Extension();
  ComPtr<IUnknown> viaExtension, viaFile;
  // COM identity: asking any interface of one object for IUnknown must give the same pointer, so
  // equal pointers prove that the extension belongs to the file object.
  ASSERT_EQ(extension->QueryInterface(IID_IUnknown, viaExtension.put_void()), S_OK);
  ASSERT_EQ(file->QueryInterface(IID_IUnknown, viaFile.put_void()), S_OK);
  EXPECT_EQ(viaExtension.get(), viaFile.get());
  EXPECT_TRUE(Damaged().empty()) << "nothing open";

  ASSERT_EQ(OpenPath(Write(WithGarbage(TenFrames(), 4, RandomBytes(700, 2)))), S_OK);
  EXPECT_EQ(Damaged().size(), 1u);
  // Opened with no CloseFile in between, so the opening itself has to drop the earlier file's
  // list.
  ASSERT_EQ(Open(TenFrames()), S_OK);
  EXPECT_TRUE(Damaged().empty()) << "an undamaged file opened over it";
  ASSERT_EQ(OpenPath(Write(WithGarbage(TenFrames(), 4, RandomBytes(700, 2)))), S_OK);
  ASSERT_EQ(file->CloseFile(), S_OK);
  EXPECT_TRUE(Damaged().empty()) << "closed";
  // Random bytes are all damage, and still no file.
  EXPECT_EQ(OpenPath(Write(RandomBytes(256 * 1024, 3))), kFileFormatError);
  EXPECT_TRUE(Damaged().empty());
}

TEST_F(DamagedFilesTest, GetDamagedChecksItsArguments) {
  ASSERT_EQ(OpenPath(Write(WithGarbage(TenFrames(), 4, RandomBytes(700, 4)))), S_OK);
  const ComPtr<ITeloFLVFileEx> extension = Extension();
  // Neither starts at 0, so the zeros expected below must have been written by the failing call.
  double offset = 7, bytes = 7;
  // The file has one stretch, at index 0, which makes 1 the first index past the end.
  for (LONG index : {-1, 1, 0x7FFFFFFF}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(extension->GetDamaged(index, &offset, &bytes), kIndexOutOfRange);
    EXPECT_EQ(offset, 0.0);
    EXPECT_EQ(bytes, 0.0);
    ComPtr<IErrorInfo> info;
    // GetErrorInfo also clears the thread's error object, so each turn of the loop sees the error
    // of its own call.
    ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
    UniqueBstr description;
    GUID guid{};
    EXPECT_EQ(info->GetDescription(description.put()), S_OK);
    EXPECT_EQ(OleString(description.get(), description.length()), OLESTR("Index out of range."));
    EXPECT_EQ(info->GetGUID(&guid), S_OK);
    EXPECT_TRUE(guid == IID_ITeloFLVFileEx);
  }
  // Index 0 is valid here, leaving the null pointer as the only reason to fail.
  EXPECT_EQ(extension->GetDamaged(0, nullptr, &bytes), E_POINTER);
  EXPECT_EQ(extension->GetDamaged(0, &offset, nullptr), E_POINTER);
  EXPECT_EQ(extension->get_DamagedCount(nullptr), E_POINTER);
}

// Two megabytes of garbage between tags: the search through them reports progress as it
// goes, and a sink that cancels there ends the opening.
TEST_F(DamagedFilesTest, ProgressAndCancelWorkWhileTheOpeningSearches) {
  FlvBuilder flv;
  for (uint32_t i = 0; i < 40; ++i) flv.Video(40 * i, Pattern(100, static_cast<uint8_t>(i)), i % 10 == 0 ? 1 : 2);
  const std::vector<uint8_t> bytes = WithGarbage(flv, 20, RandomBytes(2 << 20, 5));
  const std::string path = Write(bytes);
  // Bytes before the garbage and after it, in percent of the file.
  const LONG before = static_cast<LONG>(flv.TagOffsets()[20] * 100 / bytes.size());
  const LONG after = static_cast<LONG>((flv.TagOffsets()[20] + (2 << 20)) * 100 / bytes.size());

  ProgressSink sink;
  DWORD cookie = sink.Connect(file.get());
  ASSERT_EQ(OpenPath(path), S_OK);
  int searching = 0;
  LONG previous = 0;
  for (const ProgressEvent& e : sink.events) {
    // Strictly greater: no percentage may be reported twice, and none may be 0.
    EXPECT_GT(e.percent, previous);
    previous = e.percent;
    if (e.percent > before + 1 && e.percent < after) ++searching;
  }
  EXPECT_GE(searching, 3) << "events while the search ran";
  EXPECT_EQ(previous, 100);
  // Must come before `file` is replaced, since the cookie belongs to this object's connection.
  sink.Disconnect(file.get(), cookie);

  file = CreateFile3();
  ProgressSink cancelling;
  cancelling.setCancel = true;
  cancelling.cancelWith = -1;
  // About 49 percent, well inside the garbage, so only a search that looks at the sink's answer on
  // its way can stop before `after`.
  cancelling.cancelFrom = (before + after) / 2;
  cookie = cancelling.Connect(file.get());
  EXPECT_EQ(OpenPath(path), kOpenCancelled);
  ASSERT_FALSE(cancelling.events.empty());
  EXPECT_LT(cancelling.events.back().percent, after) << "cancelled inside the garbage";
  EXPECT_EQ(StatusOf(file.get()), 0);
  cancelling.Disconnect(file.get(), cookie);
}

}  // namespace
}  // namespace telo::test

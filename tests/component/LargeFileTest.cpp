// A file over 4 GiB: its tags beyond the 32-bit range are indexed and read back.
#include <gtest/gtest.h>

#include "ReaderFixture.h"

namespace telo::test {
namespace {

constexpr uint32_t kFillerData = 0xFFFFFF;  // the largest tag body
constexpr uint64_t kFillerTag = 11 + uint64_t{kFillerData} + 4;
constexpr int kFillers = 257;  // 257 x 16 MiB: past 4 GiB

// Writes `pieces` at their offsets into a new sparse file; false when the file system
// will not take a file of this size.
bool WriteSparse(const std::string& path, const std::vector<std::pair<uint64_t, std::vector<uint8_t>>>& pieces) {
  UniqueHandle out(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out.valid()) return false;
  for (const auto& [offset, bytes] : pieces) {
    LONG high = static_cast<LONG>(offset >> 32);
    if (SetFilePointer(out.get(), static_cast<LONG>(offset & 0xFFFFFFFF), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
      return false;
    DWORD written = 0;
    if (!WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
      return false;
  }
  return true;
}

std::vector<uint8_t> TagBytes(uint8_t type, uint32_t timestamp, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> bytes = TagHeader(type, static_cast<uint32_t>(body.size()), timestamp);
  bytes.insert(bytes.end(), body.begin(), body.end());
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(size >> shift));
  return bytes;
}

// A script tag of the largest size whose name and value are written and the rest left as a
// hole, with its previous-tag size.
std::vector<std::pair<uint64_t, std::vector<uint8_t>>> Filler(uint64_t at) {
  std::vector<uint8_t> start = TagHeader(18, kFillerData, 0);
  const uint8_t nameAndValue[] = {2, 0, 7, 'p', 'a', 'd', 'd', 'i', 'n', 'g', 0, 0, 0, 0, 0, 0, 0, 0, 0};
  start.insert(start.end(), std::begin(nameAndValue), std::end(nameAndValue));
  const uint32_t size = 11 + kFillerData;
  std::vector<uint8_t> previous = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
  return {{at, start}, {at + size, previous}};
}

std::vector<uint8_t> VideoBody(uint8_t frameType, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> body = {static_cast<uint8_t>(frameType << 4 | 2)};
  body.insert(body.end(), payload.begin(), payload.end());
  return body;
}

class LargeFileTest : public ReaderFixture {
 protected:
  void TearDown() override {
    ReaderFixture::TearDown();
    if (!m_path.empty()) std::remove(m_path.c_str());
  }
  std::string m_path;
};

// A key frame, 4 GiB of script tags padded with holes, then `garbage` and two more frames.
// Returns where the garbage starts; 0 when the file system takes no sparse file that large.
uint64_t WriteLargeFile(const std::string& path, const std::vector<uint8_t>& garbage) {
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> pieces;
  const std::vector<uint8_t> header = FlvBuilder().Bytes();
  uint64_t at = header.size();
  pieces.emplace_back(0, header);
  pieces.emplace_back(at, TagBytes(9, 0, VideoBody(1, Pattern(8, 0x10))));
  at += pieces.back().second.size();
  for (int i = 0; i < kFillers; ++i, at += kFillerTag)
    for (auto& piece : Filler(at)) pieces.push_back(std::move(piece));
  const uint64_t garbageAt = at;
  if (!garbage.empty()) pieces.emplace_back(at, garbage);
  at += garbage.size();
  pieces.emplace_back(at, TagBytes(9, 40, VideoBody(2, Pattern(8, 0x20))));
  at += pieces.back().second.size();
  pieces.emplace_back(at, TagBytes(9, 80, VideoBody(2, Pattern(8, 0x30))));
  return WriteSparse(path, pieces) ? garbageAt : 0;
}

TEST_F(LargeFileTest, FramesBeyondFourGibibytesReadBack) {
  m_path = std::string(TELO_SCRATCH_DIR) + "/LargeFileTest.flv";
  const uint64_t end = WriteLargeFile(m_path, {});
  if (end == 0) GTEST_SKIP() << "the file system takes no sparse file over 4 GiB";
  ASSERT_GT(end, uint64_t{1} << 32);

  ASSERT_EQ(OpenPath(m_path), S_OK);
  EXPECT_DOUBLE_EQ(VideoDuration(), 120.0);
  EXPECT_EQ(ReadFrame().bytes, Pattern(8, 0x10));
  EXPECT_EQ(ReadFrame().bytes, Pattern(8, 0x20));
  const Frame last = ReadFrame();
  ASSERT_TRUE(last.present);
  EXPECT_EQ(last.bytes, Pattern(8, 0x30));
  EXPECT_DOUBLE_EQ(last.time, 80.0);

  ASSERT_EQ(file->Seek(90.0), S_OK);
  EXPECT_EQ(ReadFrame().bytes, Pattern(8, 0x30));
}

// Damage past 4 GiB is passed over like any other, and told at its full offset.
TEST_F(LargeFileTest, DamageBeyondFourGibibytesIsToldWhole) {
  m_path = std::string(TELO_SCRATCH_DIR) + "/LargeFileTest.flv";
  const std::vector<uint8_t> garbage(1000, 0xEE);
  const uint64_t at = WriteLargeFile(m_path, garbage);
  if (at == 0) GTEST_SKIP() << "the file system takes no sparse file over 4 GiB";

  ASSERT_EQ(OpenPath(m_path), S_OK);
  EXPECT_EQ(ReadFrame().bytes, Pattern(8, 0x10));
  EXPECT_EQ(ReadFrame().bytes, Pattern(8, 0x20));
  EXPECT_EQ(ReadFrame().bytes, Pattern(8, 0x30));
  ComPtr<ITeloFLVFileEx> extension;
  ASSERT_EQ(file->QueryInterface(IID_ITeloFLVFileEx, extension.put_void()), S_OK);
  LONG count = 0;
  ASSERT_EQ(extension->get_DamagedCount(&count), S_OK);
  ASSERT_EQ(count, 1);
  double offset = 0, bytes = 0;
  ASSERT_EQ(extension->GetDamaged(0, &offset, &bytes), S_OK);
  EXPECT_EQ(offset, static_cast<double>(at));
  EXPECT_EQ(bytes, 1000.0);
}

}  // namespace
}  // namespace telo::test

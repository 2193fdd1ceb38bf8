// The keyframes index as a host asks for it through ITeloFLVFileOptions: off until asked,
// kept from file to file, refused while a file is being written; with it, CloseFile
// replaces the file by one whose record lists every key frame's tag and time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FlvFileView.h"
#include "MediaObjects.h"
#include "WritingFixture.h"

namespace telo::test {
namespace {

constexpr int kFrames = 120;  // the reference encoder keys every 50th frame: 0, 50, 100
constexpr double kFrameMs = 40.0;

// The numbers of the strict array named `name` in a record body; empty when it has none.
std::vector<double> NumberArray(const std::vector<uint8_t>& body, const std::string& name) {
  std::vector<uint8_t> key = {0, static_cast<uint8_t>(name.size())};
  key.insert(key.end(), name.begin(), name.end());
  key.push_back(10);  // strict array
  const auto found = std::search(body.begin(), body.end(), key.begin(), key.end());
  std::vector<double> numbers;
  if (body.end() - found < static_cast<std::ptrdiff_t>(key.size() + 4)) return numbers;
  size_t at = static_cast<size_t>(found - body.begin()) + key.size();
  const uint32_t count = static_cast<uint32_t>(body[at] << 24 | body[at + 1] << 16 | body[at + 2] << 8 | body[at + 3]);
  at += 4;
  for (uint32_t i = 0; i < count && body.size() - at >= 9 && body[at] == 0; ++i, at += 9) {
    uint64_t bits = 0;
    for (size_t b = 1; b <= 8; ++b) bits = bits << 8 | body[at + b];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    numbers.push_back(value);
  }
  return numbers;
}

class KeyframeIndexOption : public WritingFixture {
 protected:
  ComPtr<ITeloFLVFileOptions> Options() {
    ComPtr<ITeloFLVFileOptions> options;
    EXPECT_EQ(file.QueryTo(options), S_OK);
    return options;
  }

  void WriteClip() {
    ChooseVideo(1000.0 / kFrameMs);
    ASSERT_EQ(Create(), S_OK);
    for (int k = 0; k < kFrames; ++k) ASSERT_EQ(WriteVideoAt(k * kFrameMs, kFrameMs), S_OK);
    ASSERT_EQ(file->CloseFile(), S_OK);
  }
};

TEST_F(KeyframeIndexOption, OffUntilAskedKeptAcrossFilesRefusedWhileWriting) {
  const ComPtr<ITeloFLVFileOptions> options = Options();
  ASSERT_TRUE(options);
  VARIANT_BOOL on = 7;
  ASSERT_EQ(options->get_KeyframeIndex(&on), S_OK);
  EXPECT_EQ(on, VARIANT_FALSE);
  EXPECT_EQ(options->get_KeyframeIndex(nullptr), E_POINTER);
  ASSERT_EQ(options->put_KeyframeIndex(VARIANT_TRUE), S_OK);

  ASSERT_EQ(Create(), S_OK);
  EXPECT_EQ(options->put_KeyframeIndex(VARIANT_FALSE), static_cast<HRESULT>(0x80040307));
  EXPECT_EQ(TakeErrorDescription(), "Invalid operation.");
  ASSERT_EQ(file->CloseFile(), S_OK);
  ASSERT_EQ(options->get_KeyframeIndex(&on), S_OK);
  EXPECT_EQ(on, VARIANT_TRUE);
  ASSERT_EQ(options->put_KeyframeIndex(VARIANT_FALSE), S_OK);
  ASSERT_EQ(options->get_KeyframeIndex(&on), S_OK);
  EXPECT_EQ(on, VARIANT_FALSE);
}

// Turned on and off again, the option leaves the file as a new object writes it.
TEST_F(KeyframeIndexOption, OffWritesTheFileAsNeverAsked) {
  WriteClip();
  const std::vector<uint8_t> never = output.Read();
  file = CreateFile3();
  ASSERT_EQ(Options()->put_KeyframeIndex(VARIANT_TRUE), S_OK);
  ASSERT_EQ(Options()->put_KeyframeIndex(VARIANT_FALSE), S_OK);
  WriteClip();
  EXPECT_EQ(output.Read(), never);
}

// The tags move on by what the record grew and are otherwise the same bytes; the index's
// positions are the key frames' tags in the new file, its times theirs.
TEST_F(KeyframeIndexOption, CloseFileReplacesTheFileByOneWithTheIndex) {
  WriteClip();
  const FlvFileView plain = Read();
  ASSERT_EQ(Options()->put_KeyframeIndex(VARIANT_TRUE), S_OK);
  WriteClip();
  const FlvFileView indexed = Read();
  ASSERT_TRUE(indexed.wellFormed);
  ASSERT_EQ(indexed.tags.size(), plain.tags.size());
  const size_t growth = indexed.tags[0].dataSize - plain.tags.at(0).dataSize;
  std::vector<double> positions, times;
  for (size_t i = 1; i < indexed.tags.size(); ++i) {
    const FlvTagView &now = indexed.tags[i], &before = plain.tags[i];
    EXPECT_EQ(now.offset, before.offset + growth);
    EXPECT_TRUE(now.data == before.data && now.timestamp == before.timestamp) << "tag " << i;
    if (now.type == 9 && now.data.at(0) >> 4 == 1) {
      positions.push_back(static_cast<double>(now.offset));
      times.push_back(now.timestamp / 1000.0);
    }
  }
  EXPECT_EQ(positions.size(), 3u);
  EXPECT_EQ(NumberArray(indexed.tags[0].data, "filepositions"), positions);
  EXPECT_EQ(NumberArray(indexed.tags[0].data, "times"), times);
  // The nine numbers come first, as without the index.
  const std::vector<uint8_t>& body = indexed.tags[0].data;
  const std::vector<uint8_t>& before = plain.tags[0].data;
  EXPECT_TRUE(std::equal(before.begin() + 18, before.end() - 3, body.begin() + 18));
}

}  // namespace
}  // namespace telo::test

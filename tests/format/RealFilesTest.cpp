// Files made by ffmpeg, yamdi and flvmeta, checked against what those tools report.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "format/CFLV_ScriptData.h"
#include "support/TagWalk.h"
#include "support/TempFile.h"

using namespace telo::test;

namespace {

struct MetaEntry {
  std::string name;
  std::string type;  // number, boolean, or anything else
  double value;
};

// Reads whitespace-separated triples until one fails to parse. Names must therefore contain no
// blanks, and an entry that is neither number nor boolean still needs a numeric third field.
std::vector<MetaEntry> ReadMeta(const std::string& name) {
  std::istringstream in(ReadTextFile(FixturePath(name + ".meta")));
  std::vector<MetaEntry> entries;
  MetaEntry e;
  while (in >> e.name >> e.type >> e.value) entries.push_back(e);
  return entries;
}

// A kind other than "video" sets the audio count, and a count with no line in the file stays 0.
std::pair<int, int> ReadPackets(const std::string& name) {
  std::istringstream in(ReadTextFile(FixturePath(name + ".packets")));
  std::string kind;
  int count = 0, video = 0, audio = 0;
  while (in >> kind >> count) (kind == "video" ? video : audio) = count;
  return {video, audio};
}

std::string Narrow(const telo::OleString& s) { return std::string(s.begin(), s.end()); }

class RealFile : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(RealFile, WalkingEveryTagGivesFfprobePacketCounts) {
  const std::string name = GetParam();
  const TagCounts counts = WalkTags(Wide(FixturePath(name + ".flv")));
  const auto [video, audio] = ReadPackets(name);
  EXPECT_TRUE(counts.headerRead);
  EXPECT_EQ(counts.video, video);
  EXPECT_EQ(counts.audio, audio);
  EXPECT_GE(counts.script, 1);
  EXPECT_EQ(counts.other, 0);
  EXPECT_TRUE(counts.endedCleanly);
}

TEST_P(RealFile, MetadataItemsEqualFlvmetaKeyByKey) {
  const std::string name = GetParam();
  std::vector<std::pair<std::string, telo::UniqueVariant>> items;
  bool found = false;
  WalkTags(Wide(FixturePath(name + ".flv")), [&](CFLV_TemplateData& tag) {
    // The cast gives null for a body of another type. Once one onMetaData has been found, later
    // ones are skipped, so the list never mixes the items of two tags.
    auto* script = dynamic_cast<CFLV_ScriptData*>(tag.GetBody());
    if (found || !script || script->Name != OLESTR("onMetaData")) return;
    found = true;
    for (const ScriptDataPair& pair : script->Items) items.emplace_back(Narrow(pair.Name), pair.Value);
  });
  ASSERT_TRUE(found);
  const std::vector<MetaEntry> expected = ReadMeta(name);
  // Has to stop the test on a mismatch, because the loop below uses positions in expected to index
  // items.
  ASSERT_EQ(items.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const MetaEntry& e = expected[i];
    const VARIANT& v = items[i].second.get();
    EXPECT_EQ(items[i].first, e.name);
    if (e.type == "number") {
      // Stops before the union is read through a member that does not match its type.
      ASSERT_EQ(v.vt, VT_R8) << e.name;
      // The tolerance is relative above 1 and absolute below it: 44100 may be off by 4.41e-5, 0.5
      // by 1e-9.
      EXPECT_NEAR(v.dblVal, e.value, 1e-9 * std::max(1.0, std::fabs(e.value))) << e.name;
    } else if (e.type == "boolean") {
      ASSERT_EQ(v.vt, VT_BOOL) << e.name;
      EXPECT_EQ(v.boolVal, e.value != 0 ? VARIANT_TRUE : VARIANT_FALSE) << e.name;
    } else {
      EXPECT_EQ(v.vt, VT_EMPTY) << e.name;
    }
  }
}

// Each name stands for three fixtures, .flv, .packets and .meta; a new entry needs them all.
INSTANTIATE_TEST_SUITE_P(FfmpegYamdiFlvmeta, RealFile,
                         ::testing::Values("av_mp3", "av_adpcm", "audio_only", "av_mp3_yamdi", "av_mp3_flvmeta"));

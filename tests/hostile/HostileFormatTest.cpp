// The container layer over the hostile files: where each walk stops, and that damage in one
// tag costs only that tag.
#include <gtest/gtest.h>

#include <algorithm>

#include "format/CFLV_ScriptData.h"
#include "hostile/HostileCorpus.h"
#include "support/MemoryStreams.h"
#include "support/TagWalk.h"
#include "support/TempFile.h"

using namespace telo::test;
using namespace telo::hostile;

namespace {

const std::vector<FlvTag>& Real() {
  static const std::vector<FlvTag> tags = RealTagsUntil(ReadWholeFile(FixturePath("av_mp3.flv")), 500);
  return tags;
}

int CountOf(uint8_t type) {
  return static_cast<int>(std::count_if(Real().begin(), Real().end(), [&](const FlvTag& t) { return t.type == type; }));
}

const HostileCase& Case(const std::string& name) {
  for (const HostileCase& c : HostileCases())
    if (c.name == name) return c;
  throw std::runtime_error("no hostile case " + name);
}

struct Walk {
  TagCounts counts;
  std::vector<std::vector<std::pair<std::string, double>>> scripts;  // number items per script tag
};

Walk WalkCase(const std::string& name) {
  MemoryInput file(Case(name).make(Real()));
  Walk walk;
  walk.counts = WalkTags(file.in, [&](CFLV_TemplateData& tag) {
    auto* script = dynamic_cast<CFLV_ScriptData*>(tag.GetBody());
    if (!script) return;
    auto& items = walk.scripts.emplace_back();
    for (const ScriptDataPair& item : script->Items)
      if (item.Value.get().vt == VT_R8)
        items.emplace_back(std::string(item.Name.begin(), item.Name.end()), item.Value.get().dblVal);
  });
  return walk;
}

}  // namespace

TEST(HostileFormat, TheRealPrefixHoldsBothStreams) {
  EXPECT_GE(CountOf(8), 10);
  EXPECT_GE(CountOf(9), 10);
  EXPECT_EQ(CountOf(18), 1);
}

// However deep or long a script tag's values claim to be, the walk goes on after its end.
TEST(HostileFormat, ScriptDamageEndsAtItsTag) {
  for (const char* name : {"script_64_deep", "script_100000_deep", "ecma_count_max"}) {
    SCOPED_TRACE(name);
    const Walk walk = WalkCase(name);
    EXPECT_EQ(walk.counts.script, 2);
    EXPECT_EQ(walk.counts.audio, CountOf(8));
    EXPECT_EQ(walk.counts.video, CountOf(9));
    EXPECT_TRUE(walk.counts.endedCleanly);
  }
}

TEST(HostileFormat, CountsOfAllOnesKeepTheEntriesReadBeforeTheyRunOut) {
  const Walk walk = WalkCase("ecma_count_max");
  ASSERT_EQ(walk.scripts.size(), 2u);
  const auto& items = walk.scripts[1];
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front(), std::make_pair(std::string("width"), 640.0));
}

TEST(HostileFormat, StringsLongerThanTheirTagFailWithoutReadingPastIt) {
  const Walk walk = WalkCase("lying_strings");
  EXPECT_EQ(walk.counts.audio, CountOf(8));
  EXPECT_EQ(walk.counts.video, CountOf(9));
  // The last tag's name runs past the file: that read fails and ends the walk.
  EXPECT_EQ(walk.counts.script, 1);
}

// An unknown tag of size 0 is passed over; a media tag of size 0 has no room for its header
// byte and ends the walk.
TEST(HostileFormat, ZeroSizeTagsEndTheWalkAtTheFirstMediaTag) {
  const Walk walk = WalkCase("zero_size_tags");
  EXPECT_EQ(walk.counts.other, 1);
  EXPECT_EQ(walk.counts.video, CountOf(9));
  EXPECT_EQ(walk.counts.audio, CountOf(8));
}

TEST(HostileFormat, ATagCutOffByTheFileEndReadsWithTheBytesPresent) {
  const Walk walk = WalkCase("data_size_past_end");
  EXPECT_EQ(walk.counts.audio, CountOf(8) + 1);
  EXPECT_TRUE(walk.counts.endedCleanly);
}

TEST(HostileFormat, TagsPast4GiBAreReachedByTheirFullOffset) {
  const TempFile file("over_4gib.flv");
  const int fillers = WriteSparseOver4GiB(file.Path(), Real());
  if (fillers < 0) GTEST_SKIP() << "no sparse files here";
  const TagCounts counts = WalkTags(file.WidePath());
  EXPECT_EQ(counts.audio, 2 * CountOf(8));
  EXPECT_EQ(counts.video, 2 * CountOf(9));
  EXPECT_EQ(counts.script, CountOf(18) + fillers);
  EXPECT_TRUE(counts.endedCleanly);
}

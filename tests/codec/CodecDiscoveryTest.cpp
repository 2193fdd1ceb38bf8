/*
 * Installs test codecs with chosen behaviour, builds a CExternalCodecEnum and checks which codecs
 * it lists and what it asked them. A table of cases drives the first test: a row names the codecs
 * to install and the entries expected after the uncompressed one. The other tests look at the
 * exact FourCC comparison and at the recorded open and query calls. Codecs have to be installed
 * before the list is built, and must outlive the checks that read their records.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec/CExternalCodecEnum.h"
#include "support/TestCodec.h"

namespace telo::test {
namespace {

using codec::CExternalCodecEnum;

// The compared fields of an entry, copied into plain strings so that whole lists can be matched at
// once and printed on a mismatch.
struct Listed {
  DWORD fourcc;
  OleString description;
  OleString driver;
  bool operator==(const Listed& o) const {
    return fourcc == o.fourcc && description == o.description && driver == o.driver;
  }
};

// googletest finds this through the type's namespace. The FourCC's bytes are printed in memory
// order, which is reading order on a little-endian machine.
void PrintTo(const Listed& l, std::ostream* os) {
  *os << std::string(reinterpret_cast<const char*>(&l.fourcc), 4) << " \"" << WideToAnsi(l.description) << "\" \""
      << WideToAnsi(l.driver) << "\"";
}

OleString Text(const UniqueBstr& s) { return OleString(s.get(), s.length()); }

std::vector<Listed> ListOf(const CExternalCodecEnum& list) {
  std::vector<Listed> listed;
  for (const codec::CodecEntry& e : list.Entries()) listed.push_back({e.FourCC, Text(e.Description), Text(e.Driver)});
  return listed;
}

// The array parameter takes a literal of four characters plus its terminator, so a FourCC of
// another length does not compile.
CodecBehaviour Codec(const char (&fourcc)[5], const OleString& description = OLESTR("Telo test codec")) {
  CodecBehaviour b;
  b.fourcc = Fourcc(fourcc);
  b.description = description;
  return b;
}

template <typename Change>
CodecBehaviour With(CodecBehaviour b, Change change) {
  change(b);
  return b;
}

const Listed kUncompressed = {Fourcc("DIB "), OLESTR("Uncompressed"), OLESTR("")};

struct DiscoveryCase {
  const char* name;
  std::vector<CodecBehaviour> installed;
  std::vector<Listed> expected;  // after "DIB "; the platform's own codecs take no 24-bit input
};

// Where openFourcc is set, the list is expected to show it instead of the name the codec was
// installed under. TSA1 and TSB1 both answer DUPE, so the first alone remains, while dupe gets its
// own entry: duplicates are compared exactly, whereas the exclusion of tscc also catches tScC.
std::vector<DiscoveryCase> Cases() {
  const OleString desc = OLESTR("Telo test codec");
  return {
      {"no codecs of ours", {}, {}},
      {"listed with its strings",
       {With(Codec("TSOK", OLESTR("Okay")), [](CodecBehaviour& b) { b.driver = OLESTR("telotest.dll"); })},
       {{Fourcc("TSOK"), OLESTR("Okay"), OLESTR("telotest.dll")}}},
      {"excluded in any case",
       {Codec("mp43"), Codec("Mpg4"), Codec("tscc"),
        With(Codec("TSX1"), [](CodecBehaviour& b) { b.openFourcc = Fourcc("tScC"); }), Codec("TSOK")},
       {{Fourcc("TSOK"), desc, OLESTR("")}}},
      {"first of a FourCC wins",
       {With(Codec("TSA1", OLESTR("first")), [](CodecBehaviour& b) { b.openFourcc = Fourcc("DUPE"); }),
        With(Codec("TSB1", OLESTR("second")), [](CodecBehaviour& b) { b.openFourcc = Fourcc("DUPE"); }),
        With(Codec("TSC1", OLESTR("other case")), [](CodecBehaviour& b) { b.openFourcc = Fourcc("dupe"); })},
       {{Fourcc("DUPE"), OLESTR("first"), OLESTR("")}, {Fourcc("dupe"), OLESTR("other case"), OLESTR("")}}},
      {"lower case kept", {Codec("vp62")}, {{Fourcc("vp62"), desc, OLESTR("")}}},
      {"refuses 24-bit input",
       {With(Codec("TS24"), [](CodecBehaviour& b) { b.refuse24BitInput = true; }), Codec("TSOK")},
       {{Fourcc("TSOK"), desc, OLESTR("")}}},
      {"needs a frame size", {With(Codec("TSSZ"), [](CodecBehaviour& b) { b.refuseEmptyFrameSize = true; })}, {}},
      {"type not exactly vidc", {With(Codec("TSTY"), [](CodecBehaviour& b) { b.type = Fourcc("VIDC"); })}, {}},
      {"does not open",
       {With(Codec("TSNO"), [](CodecBehaviour& b) { b.refuseOpen = true; }), Codec("TSOK")},
       {{Fourcc("TSOK"), desc, OLESTR("")}}},
  };
}

TEST(CodecDiscovery, ListsWhatTheInstalledCodecsAllow) {
  for (const DiscoveryCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Held by pointer, so a codec keeps its address while the vector grows.
    std::vector<std::unique_ptr<TestCodec>> codecs;
    for (const CodecBehaviour& b : c.installed) {
      codecs.push_back(std::make_unique<TestCodec>(b));
      ASSERT_TRUE(codecs.back()->Install());
    }
    std::vector<Listed> expected = {kUncompressed};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());

    const CExternalCodecEnum list;
    EXPECT_THAT(ListOf(list), ::testing::ElementsAreArray(expected));
    for (const auto& codec : codecs) {
      SCOPED_TRACE(WideToAnsi(codec->Behaviour().description));
      EXPECT_EQ(codec->Opens(), codec->Closes()) << "every handle closed";
      // This includes codecs that are left out of the list: mp43 must have been opened at least
      // once too.
      if (!codec->Behaviour().refuseOpen) {
        EXPECT_GE(codec->Opens(), 1) << "each codec listed is asked";
      }
    }
  }
}

TEST(CodecDiscovery, HasCodecComparesAllFourBytesExactly) {
  TestCodec vp62(Codec("vp62"));
  ASSERT_TRUE(vp62.Install());
  const CExternalCodecEnum list;
  EXPECT_TRUE(list.HasCodec(Fourcc("DIB ")));
  EXPECT_TRUE(list.HasCodec(Fourcc("vp62")));
  for (DWORD fourcc : {Fourcc("VP62"), Fourcc("VP60"), Fourcc("VP61"), Fourcc("vp6 "), Fourcc("dib ")})
    EXPECT_FALSE(list.HasCodec(fourcc)) << std::hex << fourcc;
}

TEST(CodecDiscovery, AsksInQueryModeWithAZeroSize24BitHeaderAndNoOutput) {
  TestCodec codec(Codec("TSOK"));
  ASSERT_TRUE(codec.Install());
  const CExternalCodecEnum list;

  const std::vector<CodecCall>& calls = codec.Calls();
  auto open = std::find_if(calls.begin(), calls.end(), [](const CodecCall& c) { return c.msg == DRV_OPEN; });
  ASSERT_NE(open, calls.end());
  EXPECT_EQ(open->open->dwFlags, static_cast<DWORD>(ICMODE_QUERY));
  auto query =
      std::find_if(calls.begin(), calls.end(), [](const CodecCall& c) { return c.msg == ICM_COMPRESS_QUERY; });
  ASSERT_NE(query, calls.end());
  ASSERT_TRUE(query->input.has_value());
  // The 40 is the size of the header itself; width, height and image size are zero. The structure
  // has no padding, so comparing its raw bytes is exact.
  const BITMAPINFOHEADER expected = {40, 0, 0, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&*query->input, &expected, sizeof(expected)), 0);
  EXPECT_EQ(query->param2, 0) << "no output format";
}

}  // namespace
}  // namespace telo::test

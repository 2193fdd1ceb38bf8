/*
 * Checks how FLV script data is read from and written to AMF0 bytes, using memory streams in place
 * of files. Small builders compose the input bytes, with counts and lengths that a test may set
 * wrongly on purpose; ReadBody runs them through CFLV_ScriptData, and Describe turns the resulting
 * items into strings that compare easily. The write tests go the other way: they compare the
 * output with built bytes and the computed size, then feed it back to the reader. A separate test
 * does the same for a whole ScriptDataValue tree, and the last ones cover item indexes and
 * cloning. DeclaredSize has to be set before Read, since it marks where the tag body ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "format/CFLV_ScriptData.h"
#include "format/CFlashInputStream.h"
#include "format/CFlashOutputStream.h"
#include "format/ScriptDataValue.h"
#include "support/MemoryStreams.h"
#include "support/TempFile.h"  // Wide

using telo::OleString;
using telo::UniqueVariant;
using telo::test::MemoryInput;
using telo::test::MemoryOutput;
using telo::test::Wide;
using Bytes = std::vector<uint8_t>;
using Items = std::vector<std::string>;

namespace {

// --- AMF0 byte builders -------------------------------------------------------------

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// High byte first, as AMF0 stores its integers. Higher bits are dropped, so a negative value can
// be given as its 16-bit pattern: 0xFFC4 stands for -60.
Bytes U16(uint32_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes U32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
// The length prefix has 16 bits, so the text must stay below 65536 bytes or the prefix no longer
// matches it.
Bytes Text(const std::string& s) { return Cat({U16(uint32_t(s.size())), Bytes(s.begin(), s.end())}); }

// Takes the bit pattern of the double and emits the high word first, whatever the byte order of
// the host: 10.0 becomes 40 24 followed by six zero bytes.
Bytes Double(double d) {
  uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return Cat({U32(uint32_t(bits >> 32)), U32(uint32_t(bits))});
}

Bytes Num(double d) { return Cat({{0x00}, Double(d)}); }
Bytes Bool(uint8_t b) { return {0x01, b}; }
Bytes Str(const std::string& s) { return Cat({{0x02}, Text(s)}); }
// The name carries no type byte, unlike a string value; the type byte that follows it belongs to
// the value.
Bytes Entry(const std::string& name, const Bytes& value) { return Cat({Text(name), value}); }
// The count is written as given and not derived from the entries, which lets tests claim more
// entries than there are, up to 0xFFFFFFFF.
Bytes Ecma(uint32_t count, const Bytes& entries) { return Cat({{0x08}, U32(count), entries}); }
Bytes Strict(uint32_t count, const Bytes& values) { return Cat({{0x0A}, U32(count), values}); }
// An entry with an empty name (length 0) and type code 9, which closes an object or an ECMA array.
const Bytes kEnd = {0x00, 0x00, 0x09};
Bytes Object(const Bytes& members) { return Cat({{0x03}, members, kEnd}); }
Bytes Body(const std::string& name, const Bytes& value) { return Cat({{0x02}, Text(name), value}); }
Bytes Meta(const Bytes& value) { return Body("onMetaData", value); }

// onMetaData holding one ECMA entry, duration = 10.0: 37 bytes.
// clang-format off
const Bytes kExample = {0x02, 0x00, 0x0A, 'o', 'n', 'M', 'e', 't', 'a', 'D', 'a', 't', 'a',
                        0x08, 0x00, 0x00, 0x00, 0x01,
                        0x00, 0x08, 'd', 'u', 'r', 'a', 't', 'i', 'o', 'n',
                        0x00, 0x40, 0x24, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
// clang-format on

// Strict arrays of one element each, nested so that the innermost null sits at `level`
// under a top-level ECMA array (level 1) whose entry "deep" holds the chain.
Bytes NullAtLevel(int level) {
  // With no wrapping the null is the value of "deep" itself, at level 2. The loop therefore starts
  // at 2 and adds level - 2 arrays: 62 of them put the null at level 64.
  Bytes chain = {0x05};
  for (int i = 2; i < level; ++i) chain = Strict(1, chain);
  // The entry "after" shows whether the reader left the chain at the right byte; if it stopped
  // anywhere else, this entry would not parse.
  return Meta(Ecma(2, Cat({Entry("deep", chain), Entry("after", Num(1))})));
}

// --- Reading and describing ---------------------------------------------------------

std::string Narrow(const OleString& s) { return std::string(s.begin(), s.end()); }

std::string Describe(const ScriptDataPair& item) {
  const VARIANT& v = item.Value.get();
  std::string out = Narrow(item.Name) + "=";
  switch (v.vt) {
    case VT_R8: {
      char buffer[32];
      // Seventeen significant digits tell any two different doubles apart, so a value changed in
      // its last bit fails the comparison. This is also why 1e300 is expected as
      // 1.0000000000000001e+300.
      std::snprintf(buffer, sizeof buffer, "%.17g", v.dblVal);
      return out + "R8:" + buffer;
    }
    // Prints the raw value: VARIANT_TRUE shows as -1, so a reader that stored a plain 1 for true
    // would be caught.
    case VT_BOOL: return out + "BOOL:" + std::to_string(v.boolVal);
    case VT_EMPTY: return out + "EMPTY";
    // Keeps an unexpected type visible in the failure message instead of passing it off as empty.
    default: return out + "VT" + std::to_string(v.vt);
  }
}

Items Describe(const CFLV_ScriptData& data) {
  Items out;
  for (const ScriptDataPair& item : data.Items) out.push_back(Describe(item));
  return out;
}

// What is left after one Read. Name and items are recorded on failure as well, so tests can check
// what a rejected body leaves behind.
struct ReadResult {
  bool ok = false;
  std::string name;
  Items items;
  int64_t position = 0;
};

// The body as a tag declares it, followed in the file by `after` (bytes of the next tag).
ReadResult ReadBody(const Bytes& body, int32_t declared, const Bytes& after = {}) {
  // The stream holds more than the tag when `after` is given, so the end of the data cannot stop
  // the reader in place of the declared size.
  MemoryInput source(Cat({body, after}));
  CFlashInputStream& in = source.in;
  CFLV_ScriptData data;
  data.DeclaredSize = declared;
  ReadResult r;
  r.ok = data.Read(in);
  r.name = Narrow(data.Name);
  r.items = Describe(data);
  r.position = in.Position;
  return r;
}

ReadResult ReadBody(const Bytes& body) { return ReadBody(body, int32_t(body.size())); }

Bytes WriteToMemory(const std::function<void(CFlashOutputStream&)>& write) {
  MemoryOutput sink;
  write(sink.out);
  return sink.bytes;
}

// Sets the type alone; the caller must fill the matching union member before use. Nothing here
// clears the variant, so a string put into it stays with its owner.
VARIANT Variant(VARTYPE vt) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  return v;
}

}  // namespace

// Numbers and booleans keep their value, while other types leave a named VT_EMPTY item, so item
// positions still follow the entries. Most rows put a number after the value under test: it parses
// correctly only if the reader consumed exactly the bytes of that value.
TEST(ScriptDataRead, FlattensTopLevelEntries) {
  const Bytes keyframes = Object(Cat({Entry("times", Strict(2, Cat({Num(0), Num(2.5)}))),
                                      Entry("filepositions", Strict(2, Cat({Num(13), Num(900)})))}));
  struct Case {
    const char* what;
    Bytes body;
    Items items;
  } cases[] = {
      {"the onMetaData example", kExample, {"duration=R8:10"}},
      {"booleans, any nonzero byte is true",
       Meta(Ecma(3, Cat({Entry("a", Bool(0)), Entry("b", Bool(1)), Entry("c", Bool(7))}))),
       {"a=BOOL:0", "b=BOOL:-1", "c=BOOL:-1"}},
      {"doubles kept as read",
       Meta(Ecma(2, Cat({Entry("x", Num(-0.25)), Entry("y", Num(1e300))}))),
       {"x=R8:-0.25", "y=R8:1.0000000000000001e+300"}},
      {"empty string entry", Meta(Ecma(2, Cat({Entry("s", Str("")), Entry("d", Num(1))}))), {"s=EMPTY", "d=R8:1"}},
      {"count exceeding the entries",
       Meta(Ecma(3, Cat({Entry("a", Num(1)), Entry("b", Bool(1))}))),
       {"a=R8:1", "b=BOOL:-1"}},
      {"strict array inside",
       Meta(Ecma(2, Cat({Entry("a", Strict(2, Cat({Num(1), Num(2)}))), Entry("b", Num(3))}))),
       {"a=EMPTY", "b=R8:3"}},
      {"long string",
       Meta(Ecma(2, Cat({Entry("s", {0x0C, 0, 0, 0, 3, 'a', 'b', 'c'}), Entry("d", Num(4))}))),
       {"s=EMPTY", "d=R8:4"}},
      {"movie clip, null, undefined",
       Meta(Ecma(4, Cat({Entry("m", {0x04, 0, 1, 'x'}), Entry("n", {0x05}), Entry("u", {0x06}), Entry("d", Num(5))}))),
       {"m=EMPTY", "n=EMPTY", "u=EMPTY", "d=R8:5"}},
      {"date",
       Meta(Ecma(2, Cat({Entry("t", Cat({{0x0B}, Double(1.6e12), U16(0xFFC4)})), Entry("d", Num(6))}))),
       {"t=EMPTY", "d=R8:6"}},
      {"reference", Meta(Ecma(2, Cat({Entry("r", {0x07, 0x00, 0x01}), Entry("d", Num(7))}))), {"r=EMPTY", "d=R8:7"}},
      {"keyframes object of strict arrays",
       Meta(Ecma(2, Cat({Entry("keyframes", keyframes), Entry("d", Num(8))}))),
       {"keyframes=EMPTY", "d=R8:8"}},
      {"ECMA count then end marker, as ffmpeg writes", Meta(Cat({Ecma(1, Entry("d", Num(9))), kEnd})), {"d=R8:9"}},
      {"end marker consumed inside a nested array",
       Meta(Ecma(2, Cat({Entry("inner", Cat({Ecma(1, Entry("x", Num(1))), kEnd})), Entry("after", Num(2))}))),
       {"inner=EMPTY", "after=R8:2"}},
      {"end marker ends an ECMA array early",
       Meta(Cat({Ecma(5, Entry("a", Num(1))), kEnd, Entry("b", Num(2))})),
       {"a=R8:1"}},
      {"top-level object, entries after its end marker unread",
       Meta(Cat({Object(Cat({Entry("a", Num(1)), Entry("b", Bool(1))})), Entry("c", Num(3))})),
       {"a=R8:1", "b=BOOL:-1"}},
      {"top-level strict array", Meta(Strict(2, Cat({Num(1), Str("x")}))), {"=R8:1", "=EMPTY"}},
      {"non-array top level", Meta(Num(5)), {}},
      {"unknown type code carries nothing",
       Meta(Ecma(2, Cat({Entry("q", {0x0D}), Entry("d", Num(1))}))),
       {"q=EMPTY", "d=R8:1"}},
  };
  for (const Case& c : cases) {
    const ReadResult r = ReadBody(c.body);
    EXPECT_TRUE(r.ok) << c.what;
    EXPECT_EQ(r.name, "onMetaData") << c.what;
    EXPECT_EQ(r.items, c.items) << c.what;
    // Holds even where entries stay unread, as after an early end marker: Read has to leave the
    // stream at the end of the body, where the next tag data begins.
    EXPECT_EQ(r.position, int64_t(c.body.size())) << c.what;
  }
}

// Whatever the body claims, nothing past DeclaredSize is read, even when the bytes that
// follow in the file (the body's own tail, or `after`) would complete the value.
TEST(ScriptDataRead, StaysInsideTagBody) {
  // 42 bytes: 13 for the name, 5 for the array header and 12 for each entry. Declaring 38 leaves
  // "b" its name, its type byte and half of its double, so it is dropped and "a" is kept.
  const Bytes two = Meta(Ecma(2, Cat({Entry("a", Num(1)), Entry("b", Num(2))})));
  // Longer than the 65535 bytes that two of the rows claim, so the file could satisfy the claim
  // and the declared size alone has to refuse it.
  const Bytes stringTail(70000, 'x');
  struct Case {
    const char* what;
    Bytes body;
    // A negative value means the full size of the body. The other rows cut at a chosen byte:
    // Meta({}) is the 13-byte name, and 13 more cover an object's type byte and one 12-byte entry,
    // leaving out the end marker.
    int32_t declared;
    Bytes after;
    // Damage inside a container ends the list but still counts as success, with the entries before
    // it kept. Read fails when the name or a plain top-level value is cut.
    bool ok;
    Items items;
  } cases[] = {
      {"number cut by the tag end", two, int32_t(two.size() - 4), {}, true, {"a=R8:1"}},
      {"ECMA count 0xFFFFFFFF", Meta(Ecma(0xFFFFFFFF, Entry("a", Num(1)))), -1, {}, true, {"a=R8:1"}},
      {"string claiming 65535 bytes",
       Meta(Ecma(2, Cat({Entry("a", Num(1)), Entry("s", {0x02, 0xFF, 0xFF, 'x'})}))),
       -1,
       stringTail,
       true,
       {"a=R8:1"}},
      {"long string claiming 0xFFFFFFF0 bytes",
       Meta(Ecma(2, Cat({Entry("a", Num(1)), Entry("s", {0x0C, 0xFF, 0xFF, 0xFF, 0xF0, 'x'})}))),
       -1,
       stringTail,
       true,
       {"a=R8:1"}},
      {"entry name claiming 65535 bytes",
       Meta(Ecma(2, Cat({Entry("a", Num(1)), {0xFF, 0xFF, 'x'}}))),
       -1,
       stringTail,
       true,
       {"a=R8:1"}},
      {"strict array count 0xFFFFFFFF", Meta(Strict(0xFFFFFFFF, Num(1))), -1, {}, true, {"=R8:1"}},
      {"object without its end marker",
       Meta(Object(Entry("a", Num(1)))),
       int32_t(Meta({}).size()) + 13,
       {},
       true,
       {"a=R8:1"}},
      {"top-level number cut", Meta(Num(5)), int32_t(Meta({}).size()) + 4, {}, false, {}},
      {"top-level name cut", Meta(Num(5)), 5, {}, false, {}},
      {"declared size 0", Meta(Num(5)), 0, {}, false, {}},
  };
  for (const Case& c : cases) {
    const int32_t declared = c.declared < 0 ? int32_t(c.body.size()) : c.declared;
    const ReadResult r = ReadBody(c.body, declared, c.after);
    EXPECT_EQ(r.ok, c.ok) << c.what;
    EXPECT_EQ(r.items, c.items) << c.what;
    if (c.ok) {
      EXPECT_EQ(r.position, declared) << c.what;
    } else {
      // After a failure the exact position is left open, but it must not lie beyond the body.
      EXPECT_LE(r.position, declared) << c.what;
    }
  }
}

// The top-level array counts as level 1. Going one level too deep does not fail the read: the
// items found so far are kept and the rest of the body is given up.
TEST(ScriptDataRead, NestingIsCappedAt64Levels) {
  struct Case {
    int level;
    Items items;
  } cases[] = {
      {64, {"deep=EMPTY", "after=R8:1"}},
      // The refused value stays unread, so the entry after the chain no longer parses.
      {65, {"deep=EMPTY"}},
  };
  for (const Case& c : cases) {
    const ReadResult r = ReadBody(NullAtLevel(c.level));
    EXPECT_TRUE(r.ok) << c.level;
    EXPECT_EQ(r.items, c.items) << c.level;
  }
}

// Builds 100000 array headers, each announcing one element that is the next array. Without the
// cap, a reader that recurses per level would go that deep. The outermost array is the top-level
// value, so its one element appears as a single nameless empty item.
TEST(ScriptDataRead, HostileDepthDoesNotExhaustTheStack) {
  Bytes chain;
  for (int i = 0; i < 100000; ++i) chain.insert(chain.end(), {0x0A, 0x00, 0x00, 0x00, 0x01});
  const ReadResult r = ReadBody(Meta(chain));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.items, Items{"=EMPTY"});
}

TEST(ScriptDataWrite, BytesSizeAndReadBack) {
  VARIANT trueByOne = Variant(VT_BOOL);
  // VARIANT_TRUE is -1, so this nonzero value is not it and is expected to be written as false.
  trueByOne.boolVal = 1;
  VARIANT bstr = Variant(VT_BSTR);
  // Has to outlive the loop below, since the variant in the table holds just the pointer.
  const telo::UniqueBstr text = telo::UniqueBstr::Copy(OLESTR("text"));
  bstr.bstrVal = text.get();  // borrowed: AddItem copies it
  struct Item {
    const char* name;
    // A plain copy of the variant, taken from temporaries that are gone once the table is built.
    // That works for numbers and booleans, whose value lies in the struct itself; a string needs
    // an owner that lives on, like `text`.
    VARIANT value;
  };
  struct Case {
    const char* what;
    std::vector<Item> items;
    Bytes bytes;
    // Can differ from what was added: an integer returns as a double, and a string, written as
    // Undefined under an empty name, loses both its name and its value. An empty list is written
    // as a bare Undefined instead of an array, so it reads back as no items.
    Items readBack;
  } cases[] = {
      {"the onMetaData example, with its end marker",
       {{"duration", UniqueVariant::Double(10.0).get()}},
       Cat({kExample, kEnd}),
       {"duration=R8:10"}},
      {"VT_I4 as a number",
       {{"width", UniqueVariant::Int(640).get()}},
       Meta(Cat({Ecma(1, Entry("width", Num(640))), kEnd})),
       {"width=R8:640"}},
      {"VT_BOOL true only as VARIANT_TRUE",
       {{"t", UniqueVariant::Bool(true).get()}, {"one", trueByOne}, {"f", UniqueVariant::Bool(false).get()}},
       Meta(Cat({Ecma(3, Cat({Entry("t", Bool(1)), Entry("one", Bool(0)), Entry("f", Bool(0))})), kEnd})),
       {"t=BOOL:-1", "one=BOOL:0", "f=BOOL:0"}},
      {"other types as a nameless Undefined",
       {{"s", bstr}, {"d", UniqueVariant::Double(1.5).get()}},
       Meta(Cat({Ecma(2, Cat({{0x00, 0x00, 0x06}, Entry("d", Num(1.5))})), kEnd})),
       {"=EMPTY", "d=R8:1.5"}},
      {"empty list", {}, Meta({0x06}), {}},
  };
  for (const Case& c : cases) {
    CFLV_ScriptData data;
    data.SetName(Wide("onMetaData"));
    for (const Item& item : c.items) data.AddItem(Wide(item.name), item.value, -1);
    ASSERT_EQ(data.GetItemCount(), int(c.items.size())) << c.what;
    const Bytes written = WriteToMemory([&](CFlashOutputStream& out) { EXPECT_TRUE(data.Write(out)) << c.what; });
    EXPECT_EQ(written, c.bytes) << c.what;
    // The size is computed separately from the writing, so a change to one must be matched in the
    // other. For the first row both give 40: the 37 bytes of the example and the 3-byte end
    // marker.
    EXPECT_EQ(data.GetSize(nullptr), int32_t(written.size())) << c.what;
    const ReadResult r = ReadBody(written);
    EXPECT_TRUE(r.ok) << c.what;
    EXPECT_EQ(r.items, c.readBack) << c.what;
  }
}

// The stream is default-constructed and never given a destination; the failure has to show in the
// return value.
TEST(ScriptDataWrite, WritingToAClosedStreamFails) {
  CFLV_ScriptData data;
  data.SetName(Wide("onMetaData"));
  data.AddItem(Wide("d"), UniqueVariant::Double(1).get(), -1);
  CFlashOutputStream closed;
  EXPECT_FALSE(data.Write(closed));
}

// A tree of every type the value writer knows: GetSize matches the bytes written, and
// reading them back consumes exactly those bytes and rebuilds the same tree.
TEST(ScriptDataValueTree, SizeWriteAndReadAgree) {
  // Sets the type and leaves the payload fields at their defaults; the code below fills in the one
  // that belongs to the type.
  auto scalar = [](int32_t type) {
    ScriptDataValue v;
    v.Type = type;
    return v;
  };
  auto named = [](const char* name, ScriptDataValue value) {
    ScriptDataVariable entry;
    // The 0 selects the short form with a 16-bit length, which is the form entry names have.
    entry.Name.SetText(Wide(name), 0);
    entry.Value = std::move(value);
    return entry;
  };
  // isLong has to agree with the type: 1 goes with AMF_LONG_STRING, whose length takes 32 bits,
  // and 0 with the other two text types used here.
  auto text = [&](int32_t type, const char* s, int32_t isLong) {
    ScriptDataValue v = scalar(type);
    v.String.SetText(Wide(s), isLong);
    return v;
  };
  ScriptDataValue number = scalar(AMF_NUMBER);
  number.Number = 29.97;
  ScriptDataValue flag = scalar(AMF_BOOLEAN);
  flag.Boolean = 1;
  ScriptDataValue date = scalar(AMF_DATE);
  date.Number = 1.6e12;
  // Negative, so the round trip also covers the sign of the 16-bit field.
  date.TimeZone = -60;
  ScriptDataValue reference = scalar(AMF_REFERENCE);
  reference.Reference = 3;
  ScriptDataValue strict = scalar(AMF_STRICT_ARRAY);
  // Strict array elements have no names in the bytes, so these stay empty; a name given here could
  // not come back from reading.
  strict.Members.push_back(named("", scalar(AMF_NUMBER)));
  strict.Members.push_back(named("", text(AMF_STRING, "in strict", 0)));
  ScriptDataValue object = scalar(AMF_OBJECT);
  object.Members.push_back(named("times", std::move(strict)));
  object.Members.push_back(named("when", std::move(date)));
  // No type is set on this value or on root: the default state together with AddMember has to
  // yield a container that can be written.
  ScriptDataValue inner;
  inner.AddMember(named("n", std::move(number)));

  ScriptDataValue root;
  root.AddMember(named("b", std::move(flag)));
  root.AddMember(named("s", text(AMF_STRING, "text", 0)));
  root.AddMember(named("m", text(AMF_MOVIECLIP, "clip", 0)));
  root.AddMember(named("l", text(AMF_LONG_STRING, "long text", 1)));
  root.AddMember(named("o", std::move(object)));
  root.AddMember(named("r", std::move(reference)));
  root.AddMember(named("e", scalar(AMF_ECMA_ARRAY)));
  root.AddMember(named("i", std::move(inner)));
  root.AddMember(named("z", scalar(AMF_NULL)));
  root.AddMember(named("u", scalar(AMF_UNDEFINED)));
  // Type code 9 under a non-empty name is not an end marker. It has to survive the round trip as
  // an ordinary member and must not close the array.
  root.AddMember(named("x", scalar(AMF_OBJECT_END)));

  const Bytes written = WriteToMemory([&](CFlashOutputStream& out) { EXPECT_TRUE(root.Write(out)); });
  EXPECT_EQ(root.GetSize(), int64_t(written.size()));

  MemoryInput source(Cat({written, Num(99)}));  // the reader must stop before the next value
  CFlashInputStream& in = source.in;
  // The limit takes in the extra number as well, so it is the structure of the value, not the end
  // of the data, that has to stop the reader.
  ScriptDataReader reader(in, in.Length);
  ScriptDataValue again;
  ASSERT_TRUE(again.Read(reader));
  EXPECT_EQ(in.Position, int64_t(written.size()));
  // The trees are compared through their bytes: a member lost, reordered or changed in reading
  // would alter the second output.
  const Bytes rewritten = WriteToMemory([&](CFlashOutputStream& out) { EXPECT_TRUE(again.Write(out)); });
  EXPECT_EQ(rewritten, written);
}

// AddItem returns the new item count, or -1 when it refuses the index and leaves the list as it
// was. Index -1 appends; an index equal to the count, 3 here, is refused, not taken as appending.
TEST(ScriptDataItems, AddAndGetByIndex) {
  auto listOf = [](std::initializer_list<const char*> names) {
    CFLV_ScriptData data;
    for (const char* n : names) data.AddItem(Wide(n), UniqueVariant::Int(1).get(), -1);
    return data;
  };
  struct AddCase {
    int index;
    int result;
    Items names;
  } adds[] = {
      {-1, 4, {"a", "b", "c", "new"}}, {0, 4, {"new", "a", "b", "c"}}, {2, 4, {"a", "b", "new", "c"}},
      {3, -1, {"a", "b", "c"}},        {5, -1, {"a", "b", "c"}},       {-2, -1, {"a", "b", "c"}},
  };
  for (const AddCase& c : adds) {
    // A fresh list for each case, so an insertion does not shift the positions the next case
    // relies on.
    CFLV_ScriptData data = listOf({"a", "b", "c"});
    EXPECT_EQ(data.AddItem(Wide("new"), UniqueVariant::Int(1).get(), c.index), c.result) << c.index;
    Items names;
    for (const ScriptDataPair& p : data.Items) names.push_back(Narrow(p.Name));
    EXPECT_EQ(names, c.names) << c.index;
  }

  // For GetItem, -1 means the last item, and on an empty list it finds nothing. Other indexes
  // outside 0 to count - 1 find nothing either.
  struct GetCase {
    std::initializer_list<const char*> list;
    int index;
    const char* name;  // nullptr: no item
  } gets[] = {
      {{}, -1, nullptr},    {{}, 0, nullptr},         {{"a", "b"}, -1, "b"},     {{"a", "b"}, 0, "a"},
      {{"a", "b"}, 1, "b"}, {{"a", "b"}, 2, nullptr}, {{"a", "b"}, -2, nullptr},
  };
  for (const GetCase& c : gets) {
    const CFLV_ScriptData data = listOf(c.list);
    const ScriptDataPair* item = nullptr;
    EXPECT_EQ(data.GetItem(item, c.index), c.name ? 1 : 0) << c.index;
    if (c.name) {
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(Narrow(item->Name), c.name);
    }
  }
}

TEST(ScriptDataItems, CloneIsIndependentAndReadReplacesItems) {
  CFLV_ScriptData data;
  data.SetName(Wide("onMetaData"));
  data.AddItem(Wide("old"), UniqueVariant::Double(1).get(), -1);
  std::unique_ptr<CFlashObject> clone = data.Clone();
  // Emptying the original after cloning shows that the clone holds its own items.
  data.Items.clear();
  auto* copy = dynamic_cast<CFLV_ScriptData*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Narrow(copy->Name), "onMetaData");
  EXPECT_EQ(Describe(*copy), Items{"old=R8:1"});
  // GetName gives the fixed label of the object type, which is separate from the Name field
  // holding "onMetaData".
  EXPECT_EQ(Narrow(OleString(clone->GetName().get())), "Script Data");

  const Bytes body = Meta(Ecma(1, Entry("new", Bool(1))));
  MemoryInput source(body);
  CFlashInputStream& in = source.in;
  // The clone is read into directly here, so its declared size has to be set first, as ReadBody
  // does.
  copy->DeclaredSize = int32_t(body.size());
  ASSERT_TRUE(copy->Read(in));
  // "old" must be gone: Read starts a new list and does not append to the existing one.
  EXPECT_EQ(Describe(*copy), Items{"new=BOOL:-1"});
}

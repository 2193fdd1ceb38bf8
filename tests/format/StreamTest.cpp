/*
 * Drives the FLV input and output streams with small hand-made byte lists and larger patterned or
 * random data, and compares values, return codes, Position and Length with results worked out
 * separately. Input tests run over memory and, where positioning under the read-ahead window
 * matters, over a real file too. Output tests write to memory, to a file, or to a sink with
 * limited room, then compare the stored bytes. The last tests cover streams that are closed,
 * failed to open or are opened again. Most checks depend on the calls before them, since each read
 * or write starts where the previous one stopped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "format/CFlashInputStream.h"
#include "format/CFlashOutputStream.h"
#include "support/MemoryStreams.h"
#include "support/TempFile.h"

using telo::OleString;
using telo::test::FullDiskSink;
using telo::test::MemoryInput;
using telo::test::MemoryOutput;
using telo::test::TempFile;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> list) { return std::vector<uint8_t>(list.begin(), list.end()); }

using Opened = MemoryInput;

// The same bytes in a file, read through the file source: its own positioning under the window.
struct OpenedFile {
  // The bytes must be on disk before OpenRead, because the stream takes its size when it opens. A
  // failed open is reported with EXPECT, as gtest's fatal assertions cannot be used in a
  // constructor.
  explicit OpenedFile(const std::vector<uint8_t>& bytes) : file("in.bin") {
    file.Write(bytes);
    EXPECT_TRUE(in.OpenRead(file.WidePath().c_str()));
  }
  // Declared before the stream so that it is destroyed after it: the stream goes first, while its
  // file still exists.
  TempFile file;
  CFlashInputStream in;
};

}  // namespace

// For integers flag 0 reads the most significant byte first and flag 1 the least significant: 01
// 02 03 gives 0x010203 = 66051 or 0x030201. A code one above FLV_UI24 still reads three bytes,
// while code 9 is refused. A field cut off by the end is filled with zeros, but a 32-bit field is
// read as two 16-bit halves and fails if the second half gets no byte at all.
TEST(StreamRead, IntegerFieldsAndPartialReadsAtEnd) {
  struct Case {
    std::vector<uint8_t> bytes;
    int code;
    int flag;
    bool ok;
    uint32_t value;
  } cases[] = {
      {Bytes({0x01, 0x02, 0x03}), FLV_UI24, 0, true, 66051},
      {Bytes({0x01, 0x02, 0x03}), FLV_UI24 + 1, 0, true, 66051},
      {Bytes({0x01, 0x02, 0x03}), FLV_UI24, 1, true, 0x030201},
      {Bytes({0x12, 0x34}), FLV_UI16, 0, true, 0x1234},
      {Bytes({0x12, 0x34}), FLV_UI16, 1, true, 0x3412},
      {Bytes({0x00, 0x00, 0x00, 0x09}), FLV_UI32, 0, true, 9},
      {Bytes({0x01, 0x02, 0x03, 0x04}), FLV_UI32, 1, true, 0x04030201},
      {Bytes({}), FLV_UI8, 0, false, 0},
      {Bytes({0x07}), FLV_UI16, 0, true, 0x0700},       // one byte left: the missing byte is zero
      {Bytes({0x01, 0x02, 0x03}), FLV_UI32, 0, true, 0x01020300},  // second half got one byte
      {Bytes({0x01, 0x02}), FLV_UI32, 0, false, 0x01020000},       // second half got nothing
      {Bytes({0x01, 0x02}), 9, 0, false, 0},
  };
  for (const Case& c : cases) {
    Opened f(c.bytes);
    // Starts out nonzero in all four bytes, so a read that left old bits in place would not match
    // the expected value.
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(f.in.ReadField(value, c.code, c.flag), c.ok) << "code " << c.code;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << "code " << c.code;
    }
  }
}

// Both targets start nonzero, so the zero and the false found afterwards must have been stored by
// the failing reads themselves. A caller therefore cannot count on keeping an earlier value across
// a failed read.
TEST(StreamRead, FailedReadAtEndLeavesZero) {
  Opened f({});
  uint8_t value8 = 0xAA;
  bool flag = true;
  EXPECT_FALSE(f.in.ReadField(value8, FLV_UI8, 0));
  EXPECT_EQ(value8, 0);
  EXPECT_FALSE(f.in.ReadField(flag, FLV_UI8, 0));
  EXPECT_FALSE(flag);
}

// The flag works the other way round here than for integers: 1 takes the most significant byte
// first, 0 the least. The first eight bytes, 40 59 and six zeros, are 100.0 in the first order,
// and the last eight are the same number reversed.
TEST(StreamRead, DoublesInBothByteOrders) {
  Opened f(Bytes({0x40, 0x59, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x59, 0x40}));
  double d = 0;
  ASSERT_TRUE(f.in.ReadField(d, FLV_DOUBLE, 1));
  EXPECT_EQ(d, 100.0);
  ASSERT_TRUE(f.in.ReadField(d, FLV_DOUBLE, 0));  // memory order, least significant byte first
  EXPECT_EQ(d, 100.0);
  EXPECT_EQ(f.in.Position, 16);
}

// The count says how many bytes to consume, not how long the text gets. Reading 3 bytes takes 61
// 00 62, keeps only "a" and still moves to position 3, so the next read starts at 63. A count of 0
// succeeds and empties the string; failure is left for a read that finds no byte at all.
TEST(StreamRead, StringsStopAtZeroByte) {
  Opened f(Bytes({0x61, 0x00, 0x62, 0x63}));
  OleString text = OLESTR("old");
  ASSERT_TRUE(f.in.ReadString(text, 0));
  EXPECT_TRUE(text.empty());
  ASSERT_TRUE(f.in.ReadString(text, 3));
  EXPECT_EQ(text, OleString(OLESTR("a")));
  EXPECT_EQ(f.in.Position, 3);
  ASSERT_TRUE(f.in.ReadString(text, 5));  // short at end of file: what was obtained
  EXPECT_EQ(text, OleString(OLESTR("c")));
  EXPECT_FALSE(f.in.ReadString(text, 1));
}

// Seeking outside the data succeeds and lands on the nearest end, so callers must look at Position
// to learn where they are. Skip moves by the width of the field code, and unknown codes such as 9
// and -1 move nothing.
TEST(StreamSeek, ClampsAndSkips) {
  Opened f(std::vector<uint8_t>(100, 0x11));
  EXPECT_EQ(f.in.Length, 100);
  EXPECT_TRUE(f.in.Seek(500));
  EXPECT_EQ(f.in.Position, 100);
  EXPECT_TRUE(f.in.Seek(-5));
  EXPECT_EQ(f.in.Position, 0);
  EXPECT_TRUE(f.in.Seek(0));
  struct {
    int code;
    int64_t advance;
  } skips[] = {{FLV_UI8, 1}, {FLV_UI16, 2}, {FLV_UI24, 3}, {FLV_UI32, 4}, {FLV_DOUBLE, 8}, {9, 0}, {-1, 0}};
  // The widths add up to 18 of the 100 bytes, so clamping at the end cannot hide a wrong step.
  for (const auto& s : skips) {
    const int64_t before = f.in.Position;
    f.in.Skip(s.code);
    EXPECT_EQ(f.in.Position - before, s.advance) << "code " << s.code;
  }
  // The largest 32-bit offset must be taken as far past the end and give 100; read as a signed -1
  // it would clamp to 0 instead.
  EXPECT_TRUE(f.in.SeekTo(0xFFFFFFFFu));
  EXPECT_EQ(f.in.Position, 100);
}

namespace {

// Each round seeks, then does either a block read or a 24-bit field read, and works out the result
// from `data` alone. It returns void because the ASSERT macros need that; a failure ends only this
// function, and the calling test goes on.
void ReadRandomly(CFlashInputStream& in, const std::vector<uint8_t>& data, std::mt19937& rng) {
  for (int i = 0; i < 3000; ++i) {
    // The range reaches nine bytes past the end, so that clamped seeks can occur among the
    // ordinary ones.
    const int64_t at = static_cast<int64_t>(rng() % (data.size() + 10));
    in.Seek(at);
    const int64_t pos = in.Position;
    ASSERT_EQ(pos, std::min<int64_t>(at, static_cast<int64_t>(data.size())));
    if (rng() % 4 == 0) {
      // Sizes run up to 149999 bytes, more than two 64 KB windows, so one request can outgrow what
      // is buffered. Reaching the end shortens the count but is still a success.
      std::vector<uint8_t> buf(rng() % 150000);
      DWORD got = 0;
      ASSERT_TRUE(in.ReadBytes(buf.data(), static_cast<DWORD>(buf.size()), got));
      ASSERT_EQ(got, std::min<int64_t>(buf.size(), static_cast<int64_t>(data.size()) - pos));
      ASSERT_TRUE(std::equal(buf.begin(), buf.begin() + got, data.begin() + pos));
      ASSERT_EQ(in.Position, pos + got);
    } else {
      uint32_t v = 0;
      const bool ok = in.ReadField(v, FLV_UI24, 0);
      // One remaining byte is enough for success. At 299999 of 300000 the value is that byte
      // shifted left by 16, the two missing bytes count as zero, and Position stops at 300000
      // rather than moving by three.
      ASSERT_EQ(ok, pos < static_cast<int64_t>(data.size()));
      uint32_t expected = 0;
      for (int k = 0; k < 3; ++k)
        expected = (expected << 8) | (pos + k < static_cast<int64_t>(data.size()) ? data[pos + k] : 0);
      if (ok) {
        ASSERT_EQ(v, expected) << "at " << pos;
      }
      ASSERT_EQ(in.Position, std::min<int64_t>(pos + 3, static_cast<int64_t>(data.size())));
    }
  }
}

}  // namespace

// The read-ahead window must be invisible: any mix of seeks and reads yields the source's
// bytes, from memory and from a file alike.
TEST(StreamRead, RandomSeeksAndReadsMatchTheBytes) {
  // The fixed seed repeats the same run each time. The generator is shared by both passes, so the
  // file pass continues the sequence and sees other offsets than the memory pass.
  std::mt19937 rng(1234);
  std::vector<uint8_t> data(300000);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  {
    SCOPED_TRACE("memory");
    Opened f(data);
    ReadRandomly(f.in, data, rng);
  }
  {
    SCOPED_TRACE("file");
    OpenedFile f(data);
    ReadRandomly(f.in, data, rng);
  }
}

// Fields read whole from the read-ahead window and fields that straddle its end, where
// part comes from the next read, give the file's value in both byte orders.
TEST(StreamRead, FieldsOnBothSidesOfTheWindowEdge) {
  std::vector<uint8_t> data(70000);
  // Neighbouring bytes differ by 7 modulo 256, so a read that is off by one position gives a
  // different value.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
  Opened f(data);
  const int64_t edge = 64 * 1024;  // a window filled at offset 0 ends here
  const struct {
    int code;
    int width;
  } fields[] = {{FLV_UI8, 1}, {FLV_UI16, 2}, {FLV_UI24, 3}, {FLV_UI32, 4}};
  for (const auto& field : fields) {
    for (int flag : {0, 1}) {
      // Starts run from 65531 to 65537. A 32-bit field at 65531 ends just inside the window, one
      // at 65533 has its last byte beyond it, and starts from 65536 on lie wholly outside.
      for (int64_t at = edge - 5; at <= edge + 1; ++at) {
        uint8_t first = 0;
        ASSERT_TRUE(f.in.Seek(0));
        // Reading a byte at 0 brings the window back to the start of the data; without it, the
        // window left by the previous round could already cover the edge.
        ASSERT_TRUE(f.in.ReadField(first, FLV_UI8, 0));
        ASSERT_TRUE(f.in.Seek(at));
        uint32_t value = 0;
        ASSERT_TRUE(f.in.ReadField(value, field.code, flag));
        // The expected value is put together byte by byte. For width 3 the first byte is shifted
        // by 16 with flag 0 and by 0 with flag 1.
        uint32_t expected = 0;
        for (int k = 0; k < field.width; ++k)
          expected |= static_cast<uint32_t>(data[at + k]) << (8 * (flag ? k : field.width - 1 - k));
        EXPECT_EQ(value, expected) << "width " << field.width << " flag " << flag << " at " << at;
        EXPECT_EQ(f.in.Position, at + field.width);
      }
    }
  }
}

// A view shows the source's bytes where they lie, inside the window or across its end,
// and moves nothing; reads after it go on from the position.
TEST(StreamRead, ViewsShowTheBytesAndLeaveThePosition) {
  std::vector<uint8_t> data(200000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + 5);
  const DWORD limit = CFlashInputStream::kViewLimit;
  // A view is all or nothing, unlike a block read, which may come up short. With 16 bytes left a
  // view of 16 is given; with 15 left it is refused, and so is one byte more than the limit, even
  // though the data goes on.
  const struct Case {
    const char* name;
    int64_t at;
    DWORD count;
    bool shown;
  } cases[] = {
      {"in the window", 100, 16, true},
      {"across the window's end", limit - 3, 16, true},
      {"the largest", 70000, limit, true},
      {"larger than the window", 0, limit + 1, false},
      {"to the end", 200000 - 16, 16, true},
      {"past the end", 200000 - 15, 16, false},
  };
  for (const char* source : {"memory", "file"}) {
    SCOPED_TRACE(source);
    // Only one of the two is filled in each pass. Both live to the end of the loop body, so the
    // reference taken from either stays valid for all cases.
    std::unique_ptr<Opened> memory;
    std::unique_ptr<OpenedFile> file;
    if (std::string(source) == "memory") memory = std::make_unique<Opened>(data);
    else file = std::make_unique<OpenedFile>(data);
    CFlashInputStream& in = memory ? memory->in : file->in;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      uint8_t first = 0;
      ASSERT_TRUE(in.Seek(0));
      ASSERT_TRUE(in.ReadField(first, FLV_UI8, 0));  // the window from 0
      ASSERT_TRUE(in.Seek(c.at));
      const uint8_t* view = in.View(c.count);
      EXPECT_EQ(view != nullptr, c.shown);
      if (view) {
        EXPECT_TRUE(std::equal(view, view + c.count, data.begin() + c.at));
      }
      EXPECT_EQ(in.Position, c.at);
      // This read follows refused views as well, and must return the byte at the position sought:
      // neither outcome of View may disturb the stream.
      if (c.at < static_cast<int64_t>(data.size())) {
        uint8_t next = 0;
        ASSERT_TRUE(in.ReadField(next, FLV_UI8, 0));
        EXPECT_EQ(next, data[static_cast<size_t>(c.at)]);
      }
    }
  }
  CFlashInputStream closed;
  EXPECT_EQ(closed.View(1), nullptr);
}

// Reaching the end is not remembered: after a failed read the stream asks the file again and finds
// the new bytes. The second Write replaces the content with four bytes, and reading goes on at
// offset 2, giving 03 04.
TEST(StreamRead, FileThatGrowsWhileOpenIsReadOn) {
  TempFile file("grow.bin");
  file.Write(Bytes({1, 2}));
  CFlashInputStream in;
  ASSERT_TRUE(in.OpenRead(file.WidePath().c_str()));
  uint32_t v = 0;
  ASSERT_TRUE(in.ReadField(v, FLV_UI16, 0));
  EXPECT_FALSE(in.ReadField(v, FLV_UI8, 0));
  file.Write(Bytes({1, 2, 3, 4}));
  ASSERT_TRUE(in.ReadField(v, FLV_UI16, 0));
  EXPECT_EQ(v, 0x0304u);
  EXPECT_EQ(in.Length, 2);  // the size taken at open
}

// The flag has the same sense as in reading: integers are big-endian with 0, doubles with 1. So
// 0x01020304 with flag 1 is stored as 04 03 02 01. Source values are converted to the field's type
// first, and signedness counts: 0xFFFFFFFF becomes 41 EF FF FF FF E0 00 00, but int32_t -1 becomes
// BF F0 and six zeros.
TEST(StreamWrite, FieldsAreBigEndian) {
  MemoryOutput sink;
  CFlashOutputStream& out = sink.out;
  ASSERT_TRUE(out.IsOpen());
  EXPECT_TRUE(out.WriteField(int32_t{66051}, FLV_UI24, 0));
  EXPECT_TRUE(out.WriteField(int32_t{66051}, FLV_UI24, 1));  // the 24-bit write ignores the flag
  EXPECT_TRUE(out.WriteField(100.0, FLV_DOUBLE, 1));
  EXPECT_TRUE(out.WriteField(uint32_t{0x01020304}, FLV_UI32, 0));
  EXPECT_TRUE(out.WriteField(uint32_t{0x01020304}, FLV_UI32, 1));
  EXPECT_TRUE(out.WriteField(int32_t{0x0102}, FLV_UI16, 1));
  EXPECT_TRUE(out.WriteField(uint8_t{0xAB}, FLV_UI8, 0));
  EXPECT_TRUE(out.WriteField(-1.9, FLV_UI8, 0));              // truncated toward zero: -1
  EXPECT_TRUE(out.WriteField(uint32_t{0xFFFFFFFF}, FLV_DOUBLE, 1));  // unsigned: 4294967295.0
  EXPECT_TRUE(out.WriteField(int32_t{-1}, FLV_DOUBLE, 1));
  // Writing with an unknown code reports success and stores nothing, whereas reading with code 9
  // fails.
  EXPECT_TRUE(out.WriteField(int32_t{5}, 9, 0));               // outside the table: nothing
  EXPECT_TRUE(out.WriteText("ab"));
  // Wide text is stored here as one byte per character, so "cd" adds two bytes to the length.
  EXPECT_TRUE(out.WriteWideText(OLESTR("cd")));
  EXPECT_EQ(out.Length, 3 + 3 + 8 + 4 + 4 + 2 + 1 + 1 + 8 + 8 + 2 + 2);
  const std::vector<uint8_t> expected = Bytes({
      0x01, 0x02, 0x03, 0x01, 0x02, 0x03, 0x40, 0x59, 0, 0, 0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04,
      0x04, 0x03, 0x02, 0x01, 0x02, 0x01, 0xAB, 0xFF, 0x41, 0xEF, 0xFF, 0xFF, 0xFF, 0xE0, 0x00, 0x00,
      0xBF, 0xF0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c', 'd'});
  EXPECT_EQ(sink.bytes, expected);
}

// Overwriting after a seek back, in memory and in a file (whose sink moves the file pointer).
TEST(StreamWrite, LengthCountsEveryWriteAlsoOverwrites) {
  const uint8_t ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // Length is the total of bytes written, not the size of the result: 10 bytes and then 4 over the
  // first ones make 14, while the output stays 10 bytes long. Position does follow the seek and
  // ends at 4.
  auto overwrite = [&](CFlashOutputStream& out) {
    DWORD written = 0;
    ASSERT_TRUE(out.WriteBlock(ten, 10, written));
    EXPECT_EQ(written, 10u);
    ASSERT_TRUE(out.Seek(0));
    ASSERT_TRUE(out.WriteBytes(ten + 6, 4));
    EXPECT_EQ(out.Length, 14);
    EXPECT_EQ(out.Position, 4);
    // Closing comes before the caller compares the bytes, and it sets the counters back to zero
    // without touching what was stored.
    out.Close();
    EXPECT_EQ(out.Length, 0);
    EXPECT_EQ(out.Mode, 0);
  };
  const std::vector<uint8_t> expected = Bytes({6, 7, 8, 9, 4, 5, 6, 7, 8, 9});
  MemoryOutput memory;
  overwrite(memory.out);
  EXPECT_EQ(memory.bytes, expected);

  TempFile file("overwrite.bin");
  CFlashOutputStream out;
  ASSERT_TRUE(out.OpenWrite(file.WidePath().c_str()));
  overwrite(out);
  EXPECT_EQ(file.Read(), expected);
}

// A sink that fills up: each composed write reports its last write, the double's second
// half is not tried once the first fails, and Position and Length grow as if all went well.
TEST(StreamWrite, FailedWritesReportTheLastCallAndStillAdvance) {
  using Write = bool (*)(CFlashOutputStream&);
  const Write ui24 = [](CFlashOutputStream& o) { return o.WriteField(int32_t{66051}, FLV_UI24, 0); };
  const Write ui32 = [](CFlashOutputStream& o) { return o.WriteField(uint32_t{0x01020304}, FLV_UI32, 0); };
  const Write real = [](CFlashOutputStream& o) { return o.WriteField(100.0, FLV_DOUBLE, 1); };
  const struct {
    const char* what;
    size_t room;
    Write write;
    bool ok;
    int64_t length;
    std::vector<uint8_t> stored;
  } cases[] = {
      {"UI24, room for its first byte", 1, ui24, false, 3, Bytes({0x01})},
      {"UI24, room for all but the last", 2, ui24, false, 3, Bytes({0x01, 0x02})},
      {"UI32, room for the first half", 2, ui32, false, 4, Bytes({0x01, 0x02})},
      {"UI32, first half short, second past the end", 1, ui32, false, 4, Bytes({0x01})},
      {"double, first half short", 3, real, false, 4, Bytes({0x40, 0x59, 0})},
      {"double, second half short", 6, real, false, 8, Bytes({0x40, 0x59, 0, 0, 0, 0})},
      {"double, enough room", 8, real, true, 8, Bytes({0x40, 0x59, 0, 0, 0, 0, 0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> stored;
    // The sink stores into the vector declared just above, which therefore has to outlive the
    // stream.
    CFlashOutputStream out(std::make_unique<FullDiskSink>(stored, c.room));
    EXPECT_EQ(c.write(out), c.ok);
    EXPECT_EQ(out.Length, c.length);
    EXPECT_EQ(out.Position, c.length);
    EXPECT_EQ(stored, c.stored);
  }

  // A block counts as written whole whatever the outcome.
  std::vector<uint8_t> stored;
  CFlashOutputStream out(std::make_unique<FullDiskSink>(stored, 5));
  const uint8_t block[7] = {1, 2, 3, 4, 5, 6, 7};
  // The count comes back as 7 although only 5 bytes fitted, so the return value is the only sign
  // of failure a caller gets here.
  DWORD written = 0;
  EXPECT_FALSE(out.WriteBlock(block, 7, written));
  EXPECT_EQ(written, 7u);
  EXPECT_EQ(out.Length, 7);
  EXPECT_EQ(stored, Bytes({1, 2, 3, 4, 5}));
}

// Refused calls must leave the state as it was: Mode stays 0 after a failed open, and Length stays
// 0 after writes to a stream that never opened. That differs from an open stream whose sink fails,
// where Length still grows.
TEST(StreamState, ClosedOrFailedStreamsRefuseEverything) {
  CFlashInputStream in;
  EXPECT_FALSE(in.OpenRead(telo::test::Wide(TELO_SCRATCH_DIR "/does/not/exist.flv").c_str()));
  EXPECT_EQ(in.Mode, 0);
  EXPECT_FALSE(in.Open(nullptr));
  EXPECT_EQ(in.Mode, 0);
  uint32_t v = 7;
  EXPECT_FALSE(in.ReadField(v, FLV_UI8, 0));
  DWORD got = 123;
  uint8_t buf[4];
  EXPECT_FALSE(in.ReadBytes(buf, 4, got));
  EXPECT_EQ(got, 123u);  // untouched on a closed stream
  OleString text;
  EXPECT_FALSE(in.ReadString(text, 2));

  // The constructor opens the path itself and has no return value, so IsOpen is how a caller
  // learns that it failed.
  CFlashOutputStream out(telo::test::Wide(TELO_SCRATCH_DIR "/does/not/exist.flv").c_str());
  EXPECT_FALSE(out.IsOpen());
  EXPECT_FALSE(out.WriteField(int32_t{1}, FLV_UI8, 0));
  EXPECT_FALSE(out.WriteBytes(buf, 4));
  EXPECT_FALSE(out.WriteText("x"));
  EXPECT_EQ(out.Length, 0);
  EXPECT_FALSE(out.Open(nullptr));
  EXPECT_FALSE(out.IsOpen());
}

// Opening a second source needs no Close in between. One byte of the first source has been read by
// then, so getting 9 rather than 2 shows that both the old position and the old read-ahead are
// gone.
TEST(StreamState, CloseResetsAndReopenReplaces) {
  const std::vector<uint8_t> a = Bytes({1, 2, 3}), b = Bytes({9});
  CFlashInputStream in;
  ASSERT_TRUE(in.Open(std::make_unique<MemorySource>(a.data(), a.size())));
  uint8_t value8 = 0;
  ASSERT_TRUE(in.ReadField(value8, FLV_UI8, 0));
  ASSERT_TRUE(in.Open(std::make_unique<MemorySource>(b.data(), b.size())));
  EXPECT_EQ(in.Position, 0);
  EXPECT_EQ(in.Length, 1);
  ASSERT_TRUE(in.ReadField(value8, FLV_UI8, 0));
  EXPECT_EQ(value8, 9);
  in.Close();
  EXPECT_EQ(in.Mode, 0);
  EXPECT_EQ(in.Length, 0);
  EXPECT_EQ(in.Position, 0);
}

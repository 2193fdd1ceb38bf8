/*
 * Checks the video codec manager's IC calls against TestCodec, which records the messages that
 * reach the driver. A codec test describes a CodecBehaviour, installs the codec, makes its calls
 * and compares the recorded messages, driver ids and parameters with what it expects. Tests that
 * look at a single call open the codec first and then use ClearCalls, so that the load, enable and
 * open messages do not mix with those under test. The last test needs no codec: it covers changing
 * the protection of a memory block and releasing it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Resources.h"
#include "platform/win.h"
#include "support/TestCodec.h"

namespace telo::test {
namespace {

using ::testing::ElementsAre;

constexpr DWORD kCodecA = Fourcc("TSTA");
constexpr DWORD kCodecB = Fourcc("TSTB");

CodecBehaviour Codec(DWORD fourcc) {
  CodecBehaviour b;
  b.fourcc = fourcc;
  return b;
}

BITMAPINFOHEADER Header(LONG width, LONG height, WORD bits, DWORD compression, DWORD sizeImage) {
  BITMAPINFOHEADER h = {};
  h.biSize = sizeof(h);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = compression;
  h.biSizeImage = sizeImage;
  return h;
}

// Walks the list by position: ICInfo takes a small number as an index and a fourcc as a handler,
// and it answers false past the last entry, which ends the loop.
std::vector<DWORD> ListedHandlers() {
  std::vector<DWORD> handlers;
  ICINFO info;
  for (DWORD i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i) handlers.push_back(info.fccHandler);
  return handlers;
}

TEST(Vfw, OpenAndCloseSendTheDriverMessagesWithTheOpenedId) {
  TestCodec codec(Codec(kCodecA));
  ASSERT_TRUE(codec.Install());

  HIC hic = ICOpen(ICTYPE_VIDEO, Fourcc("tStA"), ICMODE_COMPRESS);  // handlers match in any case
  ASSERT_NE(hic, nullptr);
  ASSERT_THAT(codec.Messages(), ElementsAre(DRV_LOAD, DRV_ENABLE, DRV_OPEN));
  // Index 2 is DRV_OPEN; the assertion on the three messages above guarantees that the entry is
  // there.
  const CodecCall& open = codec.Calls()[2];
  ASSERT_TRUE(open.open.has_value());
  EXPECT_EQ(open.open->dwSize, sizeof(ICOPEN));
  EXPECT_EQ(open.open->fccType, ICTYPE_VIDEO);
  EXPECT_EQ(open.open->fccHandler, kCodecA) << "the handler as installed";
  EXPECT_EQ(open.open->dwFlags, static_cast<DWORD>(ICMODE_COMPRESS));
  // What the driver answers to DRV_OPEN becomes the id that later messages carry. It is copied out
  // before ClearCalls drops the recorded call.
  const DWORD_PTR id = static_cast<DWORD_PTR>(open.result);

  codec.ClearCalls();
  EXPECT_EQ(ICSendMessage(hic, ICM_COMPRESS_END, 0, 0), ICERR_OK);
  EXPECT_EQ(ICClose(hic), ICERR_OK);
  // Closing the only open handle also disables and frees the driver, the mirror image of the load,
  // enable and open sequence.
  EXPECT_THAT(codec.Messages(), ElementsAre(ICM_COMPRESS_END, DRV_CLOSE, DRV_DISABLE, DRV_FREE));
  for (const CodecCall& call : codec.Calls()) EXPECT_EQ(call.id, id) << std::hex << call.msg;
  EXPECT_EQ(ICSendMessage(hic, ICM_COMPRESS_END, 0, 0), ICERR_BADHANDLE) << "a closed handle";
}

TEST(Vfw, RefusedOpenGivesNoHandleAndNoCloseMessages) {
  CodecBehaviour refusing = Codec(kCodecA);
  refusing.refuseOpen = true;
  TestCodec codec(refusing);
  ASSERT_TRUE(codec.Install());
  EXPECT_EQ(ICOpen(ICTYPE_VIDEO, kCodecA, ICMODE_QUERY), nullptr);
  // The driver was loaded and asked, but nothing was opened, so no DRV_CLOSE may follow.
  EXPECT_THAT(codec.Messages(), ElementsAre(DRV_LOAD, DRV_ENABLE, DRV_OPEN));
  EXPECT_EQ(ICOpen(ICTYPE_VIDEO, Fourcc("TSTZ"), ICMODE_QUERY), nullptr) << "nothing installed as TSTZ";
}

TEST(Vfw, InfoListsInstalledCodecsAfterThePlatformsInInstallOrder) {
  // TSTB goes in before TSTA, so that a list sorted by fourcc could not pass for one in install
  // order.
  TestCodec b(Codec(kCodecB)), a(Codec(kCodecA));
  ASSERT_TRUE(b.Install());
  ASSERT_TRUE(a.Install());
  const std::vector<DWORD> handlers = ListedHandlers();
  ASSERT_GE(handlers.size(), 2u);
  // Only the tail is compared, because the platform may list codecs of its own first. The size
  // check above keeps end() - 2 inside the vector.
  EXPECT_THAT(std::vector<DWORD>(handlers.end() - 2, handlers.end()), ElementsAre(kCodecB, kCodecA));
  EXPECT_EQ(std::count(handlers.begin(), handlers.end(), kCodecA), 1);

  // The driver fills the structure itself, asked before any open with driver id 0.
  ASSERT_THAT(a.Messages(), ElementsAre(ICM_GETINFO));
  EXPECT_EQ(a.Calls()[0].id, 0u);
  EXPECT_EQ(a.Calls()[0].param2, static_cast<LPARAM>(sizeof(ICINFO)));

  ICINFO info;
  ASSERT_TRUE(ICInfo(ICTYPE_VIDEO, Fourcc("tstb"), &info)) << "by handler, in any case";
  EXPECT_EQ(info.fccHandler, kCodecB);
}

TEST(Vfw, GetInfoAsksTheOpenCodecAndFillsTheDriverNameFromTheList) {
  CodecBehaviour behaviour = Codec(kCodecA);
  // The open instance reports tsta while the list has TSTA, so the handler that comes back shows
  // which of the two answered.
  behaviour.openFourcc = Fourcc("tsta");
  behaviour.description = OLESTR("Described");
  TestCodec codec(behaviour);
  ASSERT_TRUE(codec.Install());
  UniqueHic hic(ICOpen(ICTYPE_VIDEO, kCodecA, ICMODE_QUERY));
  ASSERT_TRUE(hic);
  // DRV_OPEN is the last message an open sends, so its result, the driver id, is in the last
  // recorded call.
  const DWORD_PTR id = static_cast<DWORD_PTR>(codec.Calls().back().result);
  codec.ClearCalls();

  ICINFO info = {};
  EXPECT_EQ(ICGetInfo(hic.get(), &info, sizeof(info)), static_cast<LRESULT>(sizeof(ICINFO)));
  EXPECT_EQ(info.fccHandler, Fourcc("tsta"));
  EXPECT_EQ(OleString(info.szDescription), OLESTR("Described"));
  // No driver name: the codec manager asks the list once more, by the handler reported.
  ASSERT_THAT(codec.Messages(), ElementsAre(ICM_GETINFO, ICM_GETINFO));
  // The first query goes to the open instance under its own id; the second goes through the list,
  // where nothing is open, and so carries id 0.
  EXPECT_EQ(codec.Calls()[0].id, id);
  EXPECT_EQ(codec.Calls()[1].id, 0u);

  // Once the driver fills in its name itself, the second query through the list falls away and one
  // ICM_GETINFO remains.
  codec.Behaviour().driver = OLESTR("telotest.dll");
  codec.ClearCalls();
  ICGetInfo(hic.get(), &info, sizeof(info));
  EXPECT_EQ(OleString(info.szDriver), OLESTR("telotest.dll"));
  EXPECT_THAT(codec.Messages(), ElementsAre(ICM_GETINFO));
}

TEST(Vfw, CompressHandsTheDriverItsArgumentsAsPassed) {
  TestCodec codec(Codec(kCodecA));
  ASSERT_TRUE(codec.Install());
  UniqueHic hic(ICOpen(ICTYPE_VIDEO, kCodecA, ICMODE_COMPRESS));
  ASSERT_TRUE(hic);
  BYTE bits[24], previous[24], data[64] = {};
  // The values run from 1 to 23 * 7 + 1 = 162, so no byte repeats and a shifted or truncated copy
  // would show.
  for (BYTE i = 0; i < sizeof(bits); ++i) bits[i] = static_cast<BYTE>(i * 7 + 1);
  BITMAPINFOHEADER in = Header(4, 2, 24, BI_RGB, sizeof(bits));
  BITMAPINFOHEADER prev = in;
  // The image size starts at 0, so the size checked after the call can only have been written
  // during it.
  BITMAPINFOHEADER out = Header(4, 2, 24, kCodecA, 0);
  DWORD ckid = 0, flags = 0;
  codec.ClearCalls();

  ASSERT_EQ(ICCompress(hic.get(), 0, &out, data, &in, bits, &ckid, &flags, 9, 200, 7500, &prev, previous),
            static_cast<DWORD>(ICERR_OK));
  ASSERT_THAT(codec.Messages(), ElementsAre(ICM_COMPRESS));
  const CodecCall& call = codec.Calls()[0];
  EXPECT_EQ(call.param2, static_cast<LPARAM>(sizeof(ICCOMPRESS)));
  ASSERT_TRUE(call.compress.has_value());
  const ICCOMPRESS& c = *call.compress;
  EXPECT_EQ(c.dwFlags, 0u);
  // Headers, buffers and flags are compared by address: the driver must get the caller's own
  // memory, not copies, or its output would not reach the caller.
  EXPECT_EQ(c.lpbiOutput, &out);
  EXPECT_EQ(c.lpOutput, data);
  EXPECT_EQ(c.lpbiInput, &in);
  EXPECT_EQ(c.lpInput, bits);
  EXPECT_EQ(c.lpckid, &ckid);
  EXPECT_EQ(c.lpdwFlags, &flags);
  // Frame number, size limit and quality all differ, so two swapped arguments would be noticed.
  EXPECT_EQ(c.lFrameNum, 9);
  EXPECT_EQ(c.dwFrameSize, 200u);
  EXPECT_EQ(c.dwQuality, 7500u);
  EXPECT_EQ(c.lpbiPrev, &prev);
  EXPECT_EQ(c.lpPrev, previous);

  // What the driver wrote comes back to the caller.
  const std::vector<BYTE> expected = TestCodec::ExpectedFrame(kCodecA, 9, bits, sizeof(bits));
  ASSERT_EQ(out.biSizeImage, expected.size());
  EXPECT_EQ(std::vector<BYTE>(data, data + expected.size()), expected);
  EXPECT_EQ(flags, 0u) << "not a key frame: a previous frame was given and no key frame asked for";
}

TEST(Vfw, DecompressHandsTheDriverItsArgumentsAsPassed) {
  TestCodec codec(Codec(kCodecA));
  ASSERT_TRUE(codec.Install());
  UniqueHic hic(ICOpen(ICTYPE_VIDEO, kCodecA, ICMODE_DECOMPRESS));
  ASSERT_TRUE(hic);
  BYTE input[3] = {1, 2, 3}, output[8] = {};
  BITMAPINFOHEADER in = Header(2, 1, 24, kCodecA, sizeof(input));
  BITMAPINFOHEADER out = Header(2, 1, 32, BI_RGB, sizeof(output));
  codec.ClearCalls();

  ASSERT_EQ(ICDecompress(hic.get(), ICDECOMPRESS_NOTKEYFRAME, &in, input, &out, output),
            static_cast<DWORD>(ICERR_OK));
  ASSERT_THAT(codec.Messages(), ElementsAre(ICM_DECOMPRESS));
  const CodecCall& call = codec.Calls()[0];
  EXPECT_EQ(call.param2, static_cast<LPARAM>(sizeof(ICDECOMPRESS)));
  ASSERT_TRUE(call.decompress.has_value());
  EXPECT_EQ(call.decompress->dwFlags, static_cast<DWORD>(ICDECOMPRESS_NOTKEYFRAME));
  EXPECT_EQ(call.decompress->lpbiInput, &in);
  EXPECT_EQ(call.decompress->lpInput, input);
  EXPECT_EQ(call.decompress->lpbiOutput, &out);
  EXPECT_EQ(call.decompress->lpOutput, output);
  EXPECT_EQ(call.decompress->ckid, 0u);
  // The codec repeats its three input bytes until the output is full: byte i is input[i % 3], so
  // byte 7 is input[1], which is 2.
  EXPECT_THAT(output, ElementsAre(1, 2, 3, 1, 2, 3, 1, 2));
}

TEST(Vfw, LocateOpensTheFirstCodecThatAcceptsTheFormats) {
  struct Case {
    const char* name;
    WORD mode;
    UINT query;
    BITMAPINFOHEADER input;
  };
  const Case cases[] = {
      {"decompress TSTB frames", ICMODE_DECOMPRESS, ICM_DECOMPRESS_QUERY, Header(2, 2, 24, kCodecB, 12)},
      {"compress 24-bit frames, which TSTA refuses", ICMODE_COMPRESS, ICM_COMPRESS_QUERY,
       Header(2, 2, 24, BI_RGB, 12)},
  };
  // Each case installs a fresh pair under the same fourccs, which works only when the previous
  // pair has left the list. The handle is declared after the codecs, so it is destroyed before
  // them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CodecBehaviour refusing = Codec(kCodecA);
    refusing.refuse24BitInput = true;
    TestCodec a(refusing), b(Codec(kCodecB));
    // TSTA is installed first and so comes first in the list. Both cases need it to turn the
    // format down before TSTB is reached.
    ASSERT_TRUE(a.Install());
    ASSERT_TRUE(b.Install());
    BITMAPINFOHEADER in = c.input;
    // Handler 0 names no codec, which leaves the choice to the formats alone.
    UniqueHic hic(ICLocate(ICTYPE_VIDEO, 0, &in, nullptr, c.mode));
    ASSERT_TRUE(hic);
    // How often a codec is tried is left open; what counts is that TSTA was asked at least once.
    EXPECT_GE(a.Opens(), 1);
    EXPECT_EQ(a.Opens(), a.Closes()) << "a codec that refused was closed again";
    // One open without its close is the handle that ICLocate returned.
    EXPECT_EQ(b.Opens() - b.Closes(), 1);
    ASSERT_FALSE(b.Calls().empty());
    // The accepting query must be the last message: the codec that said yes is handed back as it
    // is, without being reopened.
    const CodecCall& query = b.Calls().back();
    EXPECT_EQ(query.msg, c.query);
    EXPECT_EQ(query.param1, reinterpret_cast<LPARAM>(&in));
    // No output format was passed, so the driver sees 0 in its place.
    EXPECT_EQ(query.param2, 0);
  }
}

TEST(Vfw, LocateFindsNothingForAFormatNoCodecTakes) {
  TestCodec a(Codec(kCodecA));
  ASSERT_TRUE(a.Install());
  BITMAPINFOHEADER unknown = Header(2, 2, 24, Fourcc("NONE"), 12);
  EXPECT_EQ(ICLocate(ICTYPE_VIDEO, 0, &unknown, nullptr, ICMODE_DECOMPRESS), nullptr);
  // Without this the test would also pass if ICLocate never asked the installed codec.
  EXPECT_GE(a.Opens(), 1);
  EXPECT_EQ(a.Opens(), a.Closes());
}

TEST(Vfw, RemoveTakesTheCodecOutOfTheListAndAFourccInstallsOnce) {
  TestCodec codec(Codec(kCodecA));
  ASSERT_TRUE(codec.Install());
  TestCodec lowerCase(Codec(Fourcc("tsta")));
  EXPECT_FALSE(lowerCase.Install()) << "handlers compare without case";
  EXPECT_TRUE(ICRemove(ICTYPE_VIDEO, kCodecA, 0));
  EXPECT_FALSE(ICRemove(ICTYPE_VIDEO, kCodecA, 0));
  EXPECT_EQ(ICOpen(ICTYPE_VIDEO, kCodecA, ICMODE_QUERY), nullptr);
  const std::vector<DWORD> handlers = ListedHandlers();
  EXPECT_EQ(std::find(handlers.begin(), handlers.end(), kCodecA), handlers.end());
  // The failed ICOpen after the removal must not have reached the driver at all.
  EXPECT_EQ(codec.Opens(), 0);
}

TEST(Vfw, VirtualMemoryBecomesReadOnlyAndIsReleased) {
  const SIZE_T bytes = 40;
  auto* block = static_cast<BYTE*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(block, nullptr);
  std::memset(block, 0xA5, bytes);
  DWORD old = 0;
  // Protection works on whole pages, so the 40 bytes change together with the rest of their page.
  // Reading must still work afterwards.
  ASSERT_TRUE(VirtualProtect(block, bytes, PAGE_READONLY, &old));
  EXPECT_EQ(old, static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_EQ(block[bytes - 1], 0xA5);
  // MEM_RELEASE frees a whole reservation and takes size 0 only. The refused call leaves the block
  // in place for the valid release below.
  EXPECT_FALSE(VirtualFree(block, bytes, MEM_RELEASE)) << "a release names no size";
  EXPECT_TRUE(VirtualFree(block, 0, MEM_RELEASE));
}

}  // namespace
}  // namespace telo::test

// CFLVFile3 over the hostile files, through COM as a host sees it: each file either opens and
// reads to the end, or fails with the error table's answer; every loop is capped by the
// file's size, so a reader that never ends fails here instead of hanging.
#include <gtest/gtest.h>

#include <limits>

#include "hostile/HostileCorpus.h"
#include "reliability/ReadEverything.h"
#include "support/ComponentHost.h"
#include "support/Expected.h"
#include "support/TempFile.h"

namespace telo::test {
namespace {

using hostile::HostileCase;
using hostile::OpenOutcome;
using reliability::ReadEverything;
using reliability::ReadOutcome;

// Allocations past this are the reader believing a size from the file; the test programs
// run with it under AddressSanitizer.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1024:allocator_may_return_null=0"; }

const std::vector<hostile::FlvTag>& Real() {
  static const auto tags = hostile::RealTagsUntil(ReadWholeFile(FixturePath("av_mp3.flv")), 500);
  return tags;
}

void ExpectReadToTheEnd(const ReadOutcome& outcome) {
  EXPECT_EQ(outcome.unexpected, S_OK) << "from " << outcome.unexpectedIn;
  EXPECT_FALSE(outcome.capped) << "a read loop was still delivering after one call per tag";
  EXPECT_FALSE(outcome.damageMisplaced);
  EXPECT_EQ(outcome.statusAfterClose, 0);
}

class HostileFile : public ComponentHost, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFile, OpensAndReadsToTheEndOrFailsWithATableError) {
  const HostileCase& c = GetParam();
  const TempFile flv(c.name + ".flv");
  const auto bytes = c.make(Real());
  flv.Write(bytes);
  const ReadOutcome outcome = ReadEverything(*file.get(), flv.Path(), bytes.size());
  if (c.outcome == OpenOutcome::Opens) {
    EXPECT_EQ(outcome.open, S_OK);
  } else {
    EXPECT_EQ(outcome.open, kFileFormatError);
  }
  ExpectReadToTheEnd(outcome);
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileFile, ::testing::ValuesIn(hostile::HostileCases()),
                         [](const auto& test) { return test.param.name; });

using HostileHost = ComponentHost;

// Tags past 4 GiB are indexed by the low half of their offset only: reading them finds
// other bytes, which must fail like any damaged tag.
TEST_F(HostileHost, AFileOver4GiBOpensAndReadsToTheEnd) {
  const TempFile flv("over_4gib.flv");
  const int fillers = hostile::WriteSparseOver4GiB(flv.Path(), Real());
  if (fillers < 0) GTEST_SKIP() << "no sparse files here";
  const ReadOutcome outcome = ReadEverything(*file.get(), flv.Path(), uint64_t{1} << 33);
  EXPECT_EQ(outcome.open, S_OK);
  EXPECT_GT(outcome.frames, 0);
  ExpectReadToTheEnd(outcome);
}

// A day of sound at once is more bytes than a 32-bit size holds: the read fails cleanly
// (the table's memory error) or delivers nothing, and the object stays usable.
TEST_F(HostileHost, ReadingDaysOfSoundAtOnceFailsCleanly) {
  const TempFile flv("real.flv");
  flv.Write(hostile::FlvBytes().Tags(Real()).Get());
  const UniqueBstr path = UniqueBstr::Copy(flv.WidePath().c_str());
  ASSERT_EQ(file->OpenFile(path.get()), S_OK);
  for (double ms : {1e8, 3e9, 1e300}) {
    SCOPED_TRACE(ms);
    ComPtr<IUnknown> sound;
    const HRESULT hr = file->ReadAudio(ms, sound.put());
    EXPECT_TRUE(hr == S_OK || hr == kMemoryError) << std::hex << hr;
    EXPECT_EQ(file->Seek(ms), S_OK);
  }
  ASSERT_EQ(file->Seek(0), S_OK);
  ComPtr<IUnknown> sound;
  EXPECT_EQ(file->ReadAudio(100, sound.put()), S_OK);
  EXPECT_TRUE(sound);
  EXPECT_EQ(file->CloseFile(), S_OK);
}

// Times no host should pass, passed anyway: each call answers S_OK or a table error, and
// the object reads from the start afterwards as before.
TEST_F(HostileHost, TimesOutOfAnyRangeLeaveTheObjectReadable) {
  const TempFile flv("real.flv");
  flv.Write(hostile::FlvBytes().Tags(Real()).Get());
  const UniqueBstr path = UniqueBstr::Copy(flv.WidePath().c_str());
  ASSERT_EQ(file->OpenFile(path.get()), S_OK);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const auto answered = [](HRESULT hr) { return hr == S_OK || reliability::IsTableError(hr); };
  for (double t : {nan, infinity, -infinity, 1e300, -1e300, 4.3e9, -4.3e9, 1e12}) {
    SCOPED_TRACE(t);
    EXPECT_PRED1(answered, file->Seek(t));
    EXPECT_PRED1(answered, file->SkipVideo(t));
    EXPECT_PRED1(answered, file->SkipAudio(t));
    ComPtr<IUnknown> object;
    EXPECT_PRED1(answered, file->ReadAudio(t, object.put()));
    EXPECT_PRED1(answered, file->ReadVideo(object.put()));
  }
  for (LONG samples : {std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::min()}) {
    ComPtr<IUnknown> sound;
    EXPECT_PRED1(answered, file->ReadAudioSamples(samples, sound.put()));
  }
  ASSERT_EQ(file->Seek(0), S_OK);
  ComPtr<IUnknown> frame;
  EXPECT_EQ(file->ReadVideo(frame.put()), S_OK);
  EXPECT_TRUE(frame);
  ComPtr<IUnknown> sound;
  EXPECT_EQ(file->ReadAudio(100, sound.put()), S_OK);
  EXPECT_TRUE(sound);
}

}  // namespace
}  // namespace telo::test

// CFLVFile3 over arbitrary bytes, as a host sees it: the server module and a media library
// module (TELO_FUZZ_MEDIA_MODULE: the reference backend or FFmpeg's) loaded through COM,
// one new object per input, opened, read to the end, sought, closed and released. A result
// outside the error table, a loop that does not end, or an object left alive afterwards is
// a finding like any crash.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "fuzz/FuzzHost.h"
#include "reliability/ReadEverything.h"

namespace {

const telo::fuzz::FuzzHost& Host() {
  static const telo::fuzz::FuzzHost host(TELO_FUZZ_SERVER_MODULE, TELO_FUZZ_MEDIA_MODULE);
  return host;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Host();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/dev/shm/fuzz_flv_file." + std::to_string(getpid()) + ".flv";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  {
    const auto file = Host().CreateFile3();
    const auto outcome = telo::reliability::ReadEverything(*file.get(), path, size);
    if (outcome.open != S_OK && !telo::reliability::IsTableError(outcome.open))
      telo::fuzz::Fail("OpenFile", outcome.open);
    // Reads answer S_OK; only a failure to allocate may give an error of the table instead.
    if (outcome.unexpected != S_OK && !telo::reliability::IsTableError(outcome.unexpected))
      telo::fuzz::Fail(outcome.unexpectedIn, outcome.unexpected);
    if (outcome.capped) telo::fuzz::Fail("a read loop did not reach the end");
    if (outcome.damageMisplaced) telo::fuzz::Fail("a damaged stretch out of place");
    if (outcome.statusAfterClose != 0) telo::fuzz::Fail("Status after CloseFile", outcome.statusAfterClose);
  }
  Host().CheckNothingLives();
  return 0;
}

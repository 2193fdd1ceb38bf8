// Writes the small hostile files into a folder, as seeds for the fuzzers, and the first
// half second of each further file damaged each way the reader passes over:
//   make_hostile_corpus OUT_DIR REAL.flv [MORE.flv ...]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "hostile/DamagedCopy.h"
#include "hostile/HostileCorpus.h"

namespace {

using telo::hostile::Bytes;

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened comes back as empty bytes, which main takes as unreadable for
  // REAL.flv.
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state too, so this one test covers opening and
  // writing.
  if (!out) std::cerr << "cannot write " << path << "\n";
  return static_cast<bool>(out);
}

// NAME of dir/NAME.flv.
std::string StemOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Without ".flv" rfind gives npos and the whole name is kept. "clips/a.flv" gives "a".
  return name.substr(0, name.rfind(".flv"));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace telo::hostile;
  // Exit code 2 means wrong arguments; 1 means a file could not be read or written.
  if (argc < 3) {
    std::cerr << "usage: make_hostile_corpus OUT_DIR REAL.flv [MORE.flv ...]\n";
    return 2;
  }
  const std::string out = argv[1];
  const Bytes real = ReadFile(argv[2]);
  if (real.empty()) {
    std::cerr << "cannot read " << argv[2] << "\n";
    return 1;
  }
  const auto tags = RealTagsUntil(real, 500);
  for (const HostileCase& c : HostileCases()) {
    // The seed flag is tested first, so the large cases are not even built.
    if (c.seed && !WriteFile(out + "/" + c.name + ".flv", c.make(tags))) return 1;
  }
  // Starts at 3 because REAL.flv feeds the table's cases above. For a.flv this loop writes four
  // files, named "a_" and the kind of damage.
  for (int i = 3; i < argc; ++i) {
    const Bytes file = FlvBytes().Tags(RealTagsUntil(ReadFile(argv[i]), 500)).Get();
    for (Damage damage : {Damage::ZeroedHeader, Damage::InsertedGarbage, Damage::LyingSize, Damage::CutInHalf}) {
      const Bytes damaged = Damaged(file, damage, InterFrameNearMiddle(file)).bytes;
      if (!WriteFile(out + "/" + StemOf(argv[i]) + "_" + NameOf(damage) + ".flv", damaged)) return 1;
    }
  }
  return 0;
}

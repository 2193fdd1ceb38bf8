// Writes the small hostile files into a folder, as seeds for the fuzzers:
//   make_hostile_corpus OUT_DIR REAL.flv
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "hostile/HostileCorpus.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_hostile_corpus OUT_DIR REAL.flv\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  const telo::hostile::Bytes real((std::istreambuf_iterator<char>(in)), {});
  if (real.empty()) {
    std::cerr << "cannot read " << argv[2] << "\n";
    return 1;
  }
  const auto tags = telo::hostile::RealTagsUntil(real, 500);
  for (const telo::hostile::HostileCase& c : telo::hostile::HostileCases()) {
    if (!c.seed) continue;
    const telo::hostile::Bytes bytes = c.make(tags);
    std::ofstream out(std::string(argv[1]) + "/" + c.name + ".flv", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << "cannot write " << c.name << "\n";
      return 1;
    }
  }
  return 0;
}

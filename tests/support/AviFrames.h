// The video frames of an AVI file as a Video for Windows decoder is handed them: the '00dc'
// chunks of the 'movi' list in file order, each with the key-frame flag of its 'idx1' entry.
#pragma once

#include <cstdint>
#include <vector>

namespace telo::test {

struct AviFrame {
  std::vector<uint8_t> bytes;
  bool keyFrame = false;
};

// Empty when the file is not a RIFF AVI file with a 'movi' list; every chunk is bounded by
// the list that holds it.
std::vector<AviFrame> ReadAviVideoFrames(const std::vector<uint8_t>& file);

}  // namespace telo::test

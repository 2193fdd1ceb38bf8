// Files made to hurt a reader: each named after what it does, each with what opening it
// may answer. Most start from the first half second of a real file, so that the reader
// has real frames and sound to decode before and after the damage.
#pragma once

#include <string>
#include <vector>

#include "hostile/FlvBytes.h"

namespace telo::hostile {

enum class OpenOutcome {
  Opens,        // S_OK, then everything reads to the end
  FormatError,  // 0x80040304 "File format error."
};

struct HostileCase {
  std::string name;
  OpenOutcome outcome;
  Bytes (*make)(const std::vector<FlvTag>& real);
  bool seed;  // small enough to seed the fuzzers
};

const std::vector<HostileCase>& HostileCases();

// The tags of a real file up to a time, script tags included.
std::vector<FlvTag> RealTagsUntil(const Bytes& file, uint32_t untilMs);

// A file over 4 GiB, sparse: the real tags, script tags padded with holes, then the real
// media tags again past the 4 GiB mark. Returns the number of those script tags, or -1 when
// the file system cannot hold the file.
int WriteSparseOver4GiB(const std::string& path, const std::vector<FlvTag>& real);

}  // namespace telo::hostile

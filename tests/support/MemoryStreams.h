// Format-layer streams over memory, for tests where a file would add nothing: an input
// stream over bytes it keeps, an output stream whose bytes the test reads, and a sink that
// runs out of room as a full disk does.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "format/CFlashInputStream.h"
#include "format/CFlashOutputStream.h"
#include "format/MemorySink.h"
#include "format/MemorySource.h"

namespace telo::test {

struct MemoryInput {
  explicit MemoryInput(std::vector<uint8_t> data) : bytes(std::move(data)) {
    in.Open(std::make_unique<MemorySource>(bytes.data(), bytes.size()));
  }
  const std::vector<uint8_t> bytes;  // outlives the stream that reads it
  CFlashInputStream in;
};

struct MemoryOutput {
  MemoryOutput() { out.Open(std::make_unique<MemorySink>(bytes)); }
  std::vector<uint8_t> bytes;
  CFlashOutputStream out;
};

// Room for `room` bytes: a write that crosses the end keeps what fits and fails, as
// WriteFile does on a full disk, and so does every write after it.
class FullDiskSink final : public ByteSink {
 public:
  FullDiskSink(std::vector<uint8_t>& bytes, size_t room) : m_memory(bytes), m_room(room) {}

  bool WriteAt(int64_t offset, const void* buffer, DWORD count) override {
    if (offset < 0 || static_cast<uint64_t>(offset) > m_room) return false;
    const DWORD fits = static_cast<DWORD>(std::min<uint64_t>(count, m_room - static_cast<uint64_t>(offset)));
    return m_memory.WriteAt(offset, buffer, fits) && fits == count;
  }

 private:
  MemorySink m_memory;
  size_t m_room;
};

}  // namespace telo::test

// Stops every file this process writes from growing past a size, as a disk that fills up
// midway would: writes beyond it fail. Lifted when the object goes. Where the platform has
// no such limit, Active() is false and tests that need it skip.
#pragma once

#include <cstdint>
#include <memory>

namespace telo::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool Active() const { return m_saved != nullptr; }

 private:
  struct Saved;
  std::unique_ptr<Saved> m_saved;  // what to restore; null when no limit was set
};

}  // namespace telo::test

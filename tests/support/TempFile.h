// Scratch files for tests: unique per test, removed afterwards.
#pragma once

#include <string>
#include <vector>

#include "platform/Text.h"

namespace telo::test {

// Keeps one path, set by the constructor, which Write and Read share; neither changes the object,
// so both are const. Copying is deleted because a copy would hold the same path, and two
// destructors would then answer for one file.
class TempFile {
 public:
  explicit TempFile(const std::string& name);
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::string& Path() const { return m_path; }
  OleString WidePath() const;
  void Write(const std::vector<uint8_t>& bytes) const;
  std::vector<uint8_t> Read() const;

 private:
  std::string m_path;
};

std::string FixturePath(const std::string& name);
OleString Wide(const std::string& text);
std::vector<uint8_t> ReadWholeFile(const std::string& path);
std::string ReadTextFile(const std::string& path);

}  // namespace telo::test

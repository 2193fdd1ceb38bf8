/*
 * Gives tests scratch files named after the running test, and helpers to read files whole.
 * TempFile deletes its path on construction as well as destruction, so a leftover from an aborted
 * run is not mistaken for output. Failed reads and writes throw.
 */
#include "support/TempFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

namespace telo::test {

namespace {
std::string UniqueName(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string prefix = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
  // Parameterised tests have slashes in their names, which would act as directories:
  // Sizes/Open.Reads/0 becomes Sizes_Open.Reads_0. Two files given the same name within one test
  // share a path.
  for (char& c : prefix)
    if (c == '/') c = '_';
  return std::string(TELO_SCRATCH_DIR) + "/" + prefix + "." + name;
}
}  // namespace

TempFile::TempFile(const std::string& name) : m_path(UniqueName(name)) { std::remove(m_path.c_str()); }

TempFile::~TempFile() { std::remove(m_path.c_str()); }

OleString TempFile::WidePath() const { return Wide(m_path); }

void TempFile::Write(const std::vector<uint8_t>& bytes) const {
  std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + m_path);
}

std::vector<uint8_t> TempFile::Read() const { return ReadWholeFile(m_path); }

std::string FixturePath(const std::string& name) { return std::string(TELO_FIXTURE_DIR) + "/" + name; }

// Each char is widened by itself with no code page conversion, so this suits ASCII text only.
OleString Wide(const std::string& text) { return OleString(text.begin(), text.end()); }

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadTextFile(const std::string& path) {
  // Text mode, unlike ReadWholeFile: on Windows, CR LF pairs arrive as a single newline.
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace telo::test

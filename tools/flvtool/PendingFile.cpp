/*
 * Derives a temporary name from the target's and either renames that file to the target or removes
 * it on destruction. Opening and writing the file is left to the owner.
 */
#include "tools/flvtool/PendingFile.h"

#include <filesystem>

#include "tools/flvtool/FileAccess.h"

namespace telo::flvtool {
namespace {

// ".NAME.flvtool-PID" beside NAME: the same folder, so the rename never copies.
std::string TemporaryBeside(const std::string& path) {
  const std::filesystem::path target = std::filesystem::u8path(path);
  // For "a/b.flv" and process 42 the result is "a/.b.flv.flvtool-42".
  const std::string name = "." + target.filename().u8string() + ".flvtool-" + std::to_string(FileAccess::ProcessId());
  return (target.parent_path() / std::filesystem::u8path(name)).u8string();
}

}  // namespace

PendingFile::PendingFile(const std::string& path) : m_path(path), m_temporary(TemporaryBeside(path)) {}

PendingFile::~PendingFile() {
  if (!m_committed) FileAccess::Remove(m_temporary);
}

void PendingFile::Commit() {
  FileAccess::Rename(m_temporary, m_path);
  // Set only after the rename, so when that throws the destructor still removes the temporary
  // file.
  m_committed = true;
}

}  // namespace telo::flvtool

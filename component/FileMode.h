// What a CFLVFile3 has open: nothing, a file being read or a file being written. Each mode
// keeps its own state, which goes with it.
#pragma once

#include <memory>
#include <variant>

#include "component/ComponentFailure.h"
#include "component/FileReader.h"
#include "component/FileWriter.h"

namespace telo::component {

class FileMode {
 public:
  // The Status property's values.
  enum Status : LONG { kClosed = 0, kReading = 1, kWriting = 2 };

  Status status() const noexcept { return static_cast<Status>(m_file.index()); }
  FileReader* Reader() noexcept;
  FileWriter* Writer() noexcept;

  void Read(std::unique_ptr<FileReader> reader) noexcept { m_file = std::move(reader); }
  void Write(std::unique_ptr<FileWriter> writer) noexcept { m_file = std::move(writer); }
  // Back to closed; a file being written is completed first, and its first failure is the answer.
  ComponentError Close() noexcept;

 private:
  // The alternatives' order gives the status.
  std::variant<std::monostate, std::unique_ptr<FileReader>, std::unique_ptr<FileWriter>> m_file;
};

}  // namespace telo::component

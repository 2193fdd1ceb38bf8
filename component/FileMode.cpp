/*
 * Finds the open reader or writer by asking the variant which alternative it holds, and completes
 * a file being written before dropping it, keeping its failure.
 */
#include "component/FileMode.h"

namespace telo::component {

FileReader* FileMode::Reader() noexcept {
  auto* reader = std::get_if<std::unique_ptr<FileReader>>(&m_file);
  return reader ? reader->get() : nullptr;
}

FileWriter* FileMode::Writer() noexcept {
  auto* writer = std::get_if<std::unique_ptr<FileWriter>>(&m_file);
  return writer ? writer->get() : nullptr;
}

ComponentError FileMode::Close() noexcept {
  const ComponentError failure = Writer() ? Writer()->Close() : ComponentError::None;
  m_file = std::monostate{};
  return failure;
}

}  // namespace telo::component

/*
 * Gives a finished file a larger metadata record that holds a key frame index. The constructor
 * builds the record with and without the index to learn its growth, and each offset in the index
 * is moved by that amount. The file is copied around the new record into a temporary file, which
 * takes the original's name only once the copy is complete. A failed step raises FileAccess and
 * leaves the original in place.
 */
#include "component/KeyframeRewrite.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "component/ComponentFailure.h"
#include "component/FlvTagWriter.h"
#include "format/CFLV_TemplateData.h"
#include "format/CFlashOutputStream.h"
#include "format/FileSink.h"
#include "format/FileSource.h"
#include "format/MemorySink.h"
#include "platform/Text.h"

namespace telo::component {

namespace {

constexpr DWORD kChunk = 1u << 20;
constexpr int64_t kTagAndSize = CFLV_TemplateData::kHeaderSize + 4;  // tag header, previous-tag size
constexpr int kNameTries = 100;

void Require(bool condition) {
  if (!condition) ThrowError(ComponentError::FileAccess);
}

std::vector<uint8_t> TagBytes(std::unique_ptr<CFLV_ScriptTree> body) {
  std::vector<uint8_t> bytes;
  CFlashOutputStream stream(std::make_unique<MemorySink>(bytes));
  Require(FlvTagWriter(stream).Write(std::move(body), flv::TagType::Script, 0.0));
  return bytes;
}

// The copy's own file beside the original, made new so that nobody else's file is
// touched; deleted again unless it took the original's name.
class Replacement {
 public:
  explicit Replacement(const OleString& original) {
    // Tries suffixes numbered 0 to 99 until a new file can be made.
    for (int n = 0; n < kNameTries && !m_sink; ++n) {
      const std::string suffix = ".keyframes-" + std::to_string(n) + ".tmp";
      m_path = original + OleString(suffix.begin(), suffix.end());
      m_sink = FileSink::CreateNew(m_path.c_str());
    }
    // When no name worked, this throws inside the constructor. The destructor then does not run,
    // so it cannot delete a file that belongs to someone else.
    Require(m_sink != nullptr);
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement() {
    m_sink.reset();
    if (!m_placed) DeleteFileW(m_path.c_str());
  }

  ByteSink& Sink() { return *m_sink; }
  void PutOver(const OleString& original) {
    // Flushing first brings out a write failure while the original is still there. The sink is
    // then closed, so that the move does not meet an open file.
    Require(m_sink->Flush());
    m_sink.reset();
    Require(MoveFileExW(m_path.c_str(), original.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE);
    m_placed = true;
  }

 private:
  OleString m_path;
  std::unique_ptr<FileSink> m_sink;
  bool m_placed = false;
};

}  // namespace

KeyframeRewrite::KeyframeRewrite(MetadataRecord record, const KeyframeLog& log, int64_t recordOffset)
    : m_record(std::move(record)), m_recordOffset(recordOffset) {
  m_index.entries = log.Entries();
  // Taken from the key frames and not from the entries, so a sequence header never counts as the
  // last one.
  if (!log.keyFrames.empty()) m_index.lastKeyFrame = log.keyFrames.back().timestamp;
  m_oldRecordBytes = static_cast<int64_t>(TagBytes(m_record.Build()).size());
  // The index's size does not depend on its values.
  m_growth = static_cast<int64_t>(TagBytes(m_record.Build(m_index)).size()) - m_oldRecordBytes;
}

std::vector<uint8_t> KeyframeRewrite::RecordTag(int64_t size) const {
  // With the old record at 13, 300 bytes long, and a growth of 200, a tag at 313 is listed at 513
  // and a file of 10000 bytes as 10200. Working on a copy leaves m_index with the old offsets.
  MetadataRecord::Index index = m_index;
  index.fileSize = static_cast<double>(size + m_growth);
  const int64_t recordEnd = m_recordOffset + m_oldRecordBytes;
  for (TagPlace& place : index.entries) {
    // Each must be a tag that the copy moves, not one the record's bytes replace.
    Require(place.offset >= recordEnd && size - place.offset > kTagAndSize);
    place.offset += m_growth;
  }
  return TagBytes(m_record.Build(index));
}

void KeyframeRewrite::Copy(ByteSource& source, int64_t size, ByteSink& sink) const {
  Require(m_recordOffset >= 0 && size - m_recordOffset >= m_oldRecordBytes);
  const std::vector<uint8_t> record = RecordTag(size);
  CopyRange(source, 0, m_recordOffset, sink, 0);
  Require(sink.WriteAt(m_recordOffset, record.data(), static_cast<DWORD>(record.size())));
  // Continues behind the old record, whose length includes its previous-tag size.
  const int64_t rest = m_recordOffset + m_oldRecordBytes;
  CopyRange(source, rest, size, sink, m_recordOffset + static_cast<int64_t>(record.size()));
}

void KeyframeRewrite::CopyRange(ByteSource& source, int64_t from, int64_t to, ByteSink& sink, int64_t at) const {
  // A range of 2.5 MiB goes in pieces of 1, 1 and 0.5 MiB. An empty range needs no buffer and
  // skips the loop.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(kChunk, to - from)));
  while (from < to) {
    const DWORD count = static_cast<DWORD>(std::min<int64_t>(kChunk, to - from));
    DWORD obtained = 0;
    // A file that shrank meanwhile is not copied short.
    Require(source.ReadAt(from, buffer.data(), count, obtained) && obtained == count);
    Require(sink.WriteAt(at, buffer.data(), count));
    from += count;
    at += count;
  }
}

void KeyframeRewrite::Replace(const OLECHAR* path) const {
  const OleString original(path);
  Replacement copy(original);
  {
    // The block closes the source before PutOver replaces the file it reads.
    const std::unique_ptr<FileSource> source = FileSource::Open(path);
    Require(source != nullptr);
    int64_t size = 0;
    Require(source->GetSize(size));
    Copy(*source, size, copy.Sink());
  }
  copy.PutOver(original);
}

}  // namespace telo::component

// A completed file written again with its keyframes index: the bytes before the record as
// they were, the record grown by the index, then every byte after the old record as it
// was, so each tag moves on by the growth and the index gives the offsets of the copy.
// The file is replaced only once its copy is whole and on the disk: the copy goes to a
// new file beside it, which is renamed over it. Memory stays at one copy buffer and the
// record, whatever the file's size.
#pragma once

#include <cstdint>
#include <vector>

#include "component/KeyframeLog.h"
#include "component/MetadataRecord.h"
#include "format/ByteSink.h"
#include "format/ByteSource.h"
#include "platform/win.h"

namespace telo::component {

class KeyframeRewrite {
 public:
  // record: the values of the record the file holds at recordOffset, which has no index;
  // log: where the file's key frames are.
  KeyframeRewrite(MetadataRecord record, const KeyframeLog& log, int64_t recordOffset);

  // The `size` bytes of source, the record grown, into sink. Raises FileAccess when a read
  // or a write fails, or the record or the key frames do not fit the file.
  void Copy(ByteSource& source, int64_t size, ByteSink& sink) const;
  // The file at path replaced by its copy. Raises FileAccess when a step fails, and
  // E_OUTOFMEMORY; the file is then as it was, and no other file is left behind.
  void Replace(const OLECHAR* path) const;

 private:
  // The grown record's tag and previous-tag size, for a copy of `size` bytes.
  std::vector<uint8_t> RecordTag(int64_t size) const;
  void CopyRange(ByteSource& source, int64_t from, int64_t to, ByteSink& sink, int64_t at) const;

  MetadataRecord m_record;
  MetadataRecord::Index m_index;  // offsets as in the file before the copy
  int64_t m_recordOffset;
  int64_t m_oldRecordBytes;  // the old record's tag and previous-tag size
  int64_t m_growth;          // by how much every byte after the record moves on
};

}  // namespace telo::component

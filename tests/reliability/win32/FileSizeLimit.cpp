// Windows has no per-process file size limit: the limit is never active.
#include "reliability/FileSizeLimit.h"

namespace telo::test {

struct FileSizeLimit::Saved {};

FileSizeLimit::FileSizeLimit(uint64_t) {}

FileSizeLimit::~FileSizeLimit() = default;

}  // namespace telo::test

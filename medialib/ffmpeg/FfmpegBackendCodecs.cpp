#include "medialib/backend/BackendCodecs.h"

namespace telo::medialib {

bool BackendHasCodecs() noexcept { return true; }

}  // namespace telo::medialib

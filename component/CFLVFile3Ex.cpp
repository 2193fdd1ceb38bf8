/*
 * Answers queries about damaged stretches from the open reader's list, fetched afresh under the
 * object's lock on each call.
 */
#include "component/CFLVFile3Ex.h"

#include <algorithm>
#include <limits>

#include "component/ComponentFailure.h"
#include "component/ComponentLock.h"

namespace telo::component {

// Returns a reference, not a copy, so callers take m_lock first and hold it while they use the
// list.
const std::vector<DamagedStretch>& CFLVFile3Ex::Damaged() noexcept {
  // Static, so the reference outlives this call.
  static const std::vector<DamagedStretch> kNone;
  const FileReader* reader = m_file.Reader();
  return reader ? reader->Damaged() : kNone;
}

HRESULT CFLVFile3Ex::get_DamagedCount(LONG* pVal) {
  if (!pVal) return E_POINTER;
  const ComponentLock lock(m_lock);
  *pVal = static_cast<LONG>(std::min<size_t>(Damaged().size(), std::numeric_limits<LONG>::max()));
  return S_OK;
}

HRESULT CFLVFile3Ex::GetDamaged(LONG Index, double* Offset, double* Bytes) {
  if (!Offset || !Bytes) return E_POINTER;
  *Offset = 0.0;
  *Bytes = 0.0;
  const ComponentLock lock(m_lock);
  const std::vector<DamagedStretch>& damaged = Damaged();
  // With three stretches, 0 to 2 pass; with none, every index fails and both outputs stay 0.0.
  if (Index < 0 || static_cast<size_t>(Index) >= damaged.size())
    return Report(ComponentError::IndexOutOfRange, IID_ITeloFLVFileEx);
  // Exact up to 2^53 bytes.
  *Offset = static_cast<double>(damaged[static_cast<size_t>(Index)].offset);
  *Bytes = static_cast<double>(damaged[static_cast<size_t>(Index)].bytes);
  return S_OK;
}

}  // namespace telo::component

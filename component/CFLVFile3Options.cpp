/*
 * Lets a host read the key frame index choice in any file mode but change it only while no file is
 * being written, both under the object's lock.
 */
#include "component/CFLVFile3Options.h"

#include "component/ComponentFailure.h"
#include "component/ComponentLock.h"

namespace telo::component {

HRESULT CFLVFile3Options::get_KeyframeIndex(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  const ComponentLock lock(m_lock);
  *pVal = m_options.keyframeIndex ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CFLVFile3Options::put_KeyframeIndex(VARIANT_BOOL value) {
  const ComponentLock lock(m_lock);
  if (m_file.status() == FileMode::kWriting) return Report(ComponentError::InvalidOperation, IID_ITeloFLVFileOptions);
  // Any nonzero value counts as true: a host's 1 reads back as VARIANT_TRUE, which is -1.
  m_options.keyframeIndex = value != VARIANT_FALSE;
  return S_OK;
}

}  // namespace telo::component

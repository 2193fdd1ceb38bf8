// ITeloFLVFileEx: CFLVFile3's own interface beside the template one, so far what the
// opening scan passed over as damage; a part of the object that reads the object's open
// file under the object's lock.
#pragma once

#include <vector>

#include "TeloFLVFile3.h"
#include "component/FileIndex.h"
#include "component/FileMode.h"
#include "component/ObjectPart.h"
#include "platform/Resources.h"

namespace telo::component {

class CFLVFile3Ex final : public ObjectPart<ITeloFLVFileEx> {
 public:
  // controller: the object's controlling unknown; lock and file: the object's own, which
  // outlive this part of it. Nothing is owned.
  CFLVFile3Ex(IUnknown* controller, CriticalSection& lock, FileMode& file) noexcept
      : ObjectPart(controller), m_lock(lock), m_file(file) {}

  // No file open for reading has no damage; an index outside the stretches is the error
  // table's "Index out of range.".
  HRESULT STDMETHODCALLTYPE get_DamagedCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE GetDamaged(LONG Index, double* Offset, double* Bytes) override;

 private:
  const std::vector<DamagedStretch>& Damaged() noexcept;

  CriticalSection& m_lock;
  FileMode& m_file;
};

}  // namespace telo::component

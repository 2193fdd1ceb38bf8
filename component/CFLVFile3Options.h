// ITeloFLVFileOptions: the host's choices of how CFLVFile3 writes files, a part of the
// object that keeps the object's writing options under the object's lock.
#pragma once

#include "TeloFLVFile3.h"
#include "component/FileMode.h"
#include "component/ObjectPart.h"
#include "component/WritingOptions.h"
#include "platform/Resources.h"

namespace telo::component {

class CFLVFile3Options final : public ObjectPart<ITeloFLVFileOptions> {
 public:
  // controller: the object's controlling unknown; the rest the object's own, which outlive
  // this part of it. Nothing is owned.
  CFLVFile3Options(IUnknown* controller, CriticalSection& lock, const FileMode& file,
                   WritingOptions& options) noexcept
      : ObjectPart(controller), m_lock(lock), m_file(file), m_options(options) {}

  // A file being written keeps the options it was created with, so a put then is the error
  // table's "Invalid operation.".
  HRESULT STDMETHODCALLTYPE get_KeyframeIndex(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE put_KeyframeIndex(VARIANT_BOOL value) override;

 private:
  CriticalSection& m_lock;
  const FileMode& m_file;
  WritingOptions& m_options;
};

}  // namespace telo::component

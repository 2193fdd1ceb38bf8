// ITeloFLVFileEx: CFLVFile3's own interface beside the template one, so far what the
// opening scan passed over as damage. It lives inside CFLVFile3: its IUnknown is the
// object's, its IDispatch describes this interface (no late binding yet, as the template
// interface), and it reads the object's open file under the object's lock.
#pragma once

#include <vector>

#include "TeloFLVFile3.h"
#include "component/FileIndex.h"
#include "component/FileMode.h"
#include "platform/Resources.h"

namespace telo::component {

class CFLVFile3Ex final : public ITeloFLVFileEx {
 public:
  // controller: the object's controlling unknown; lock and file: the object's own, which
  // outlive this part of it. Nothing is owned.
  CFLVFile3Ex(IUnknown* controller, CriticalSection& lock, FileMode& file) noexcept
      : m_controller(controller), m_lock(lock), m_file(file) {}
  CFLVFile3Ex(const CFLVFile3Ex&) = delete;
  CFLVFile3Ex& operator=(const CFLVFile3Ex&) = delete;

  // IUnknown: the object's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: this interface's type information.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

  // ITeloFLVFileEx. No file open for reading has no damage; an index outside the stretches
  // is the error table's "Index out of range.".
  HRESULT STDMETHODCALLTYPE get_DamagedCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE GetDamaged(LONG Index, double* Offset, double* Bytes) override;

 private:
  const std::vector<DamagedStretch>& Damaged() noexcept;

  IUnknown* m_controller;
  CriticalSection& m_lock;
  FileMode& m_file;
};

}  // namespace telo::component

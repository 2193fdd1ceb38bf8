// ITeloFLVFileOptions: the host's choices of how CFLVFile3 writes files. It lives inside
// CFLVFile3 as CFLVFile3Ex does: its IUnknown is the object's, and it keeps the object's
// writing options under the object's lock. Late binding goes through the interface's own
// type information.
#pragma once

#include "TeloFLVFile3.h"
#include "component/FileMode.h"
#include "component/WritingOptions.h"
#include "platform/Resources.h"

namespace telo::component {

class CFLVFile3Options final : public ITeloFLVFileOptions {
 public:
  // controller: the object's controlling unknown; the rest the object's own, which outlive
  // this part of it. Nothing is owned.
  CFLVFile3Options(IUnknown* controller, CriticalSection& lock, const FileMode& file,
                   WritingOptions& options) noexcept
      : m_controller(controller), m_lock(lock), m_file(file), m_options(options) {}
  CFLVFile3Options(const CFLVFile3Options&) = delete;
  CFLVFile3Options& operator=(const CFLVFile3Options&) = delete;

  // IUnknown: the object's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: this interface's type information, names and calls through it.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

  // ITeloFLVFileOptions. A file being written keeps the options it was created with, so a
  // put then is the error table's "Invalid operation.".
  HRESULT STDMETHODCALLTYPE get_KeyframeIndex(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE put_KeyframeIndex(VARIANT_BOOL value) override;

 private:
  IUnknown* m_controller;
  CriticalSection& m_lock;
  const FileMode& m_file;
  WritingOptions& m_options;
};

}  // namespace telo::component

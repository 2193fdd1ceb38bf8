/*
 * Implements COM error objects and the per-thread slot that carries one from a failing method to
 * its caller. CreateErrorInfo returns a blank object through its writing interface; once filled
 * in, it is queried for IErrorInfo and given to SetErrorInfo. GetErrorInfo later takes it out of
 * the slot on the same thread. The object's reference count is atomic, but its text fields have no
 * lock, so they should be written before the object is shared.
 */
#include <atomic>
#include <new>
#include <string>

#include "ErrorInfo.h"

// The error object OLE's CreateErrorInfo makes, and the one error slot each thread has.
namespace {

class ErrorObject final : public IErrorInfo, public ICreateErrorInfo, public ISupportErrorInfo {
 public:
  // IUnknown, answered once for all three interfaces.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Each of the three bases brings its own IUnknown, so IUnknown is answered through one fixed
    // base; COM compares that pointer to tell whether two interfaces belong to one object.
    if (riid == IID_IUnknown || riid == IID_IErrorInfo)
      *object = static_cast<IErrorInfo*>(this);
    else if (riid == IID_ICreateErrorInfo)
      *object = static_cast<ICreateErrorInfo*>(this);
    else if (riid == IID_ISupportErrorInfo)
      *object = static_cast<ISupportErrorInfo*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    // Works from the decrement's own result, because m_refs must not be read again once another
    // thread could have deleted the object.
    const ULONG refs = --m_refs;
    if (!refs) delete this;
    return refs;
  }

  // IErrorInfo: each getter hands out a new copy; an unset string reads as null.
  HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override {
    if (!guid) return E_INVALIDARG;
    *guid = m_guid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSource(BSTR* text) override { return Copy(m_source, text); }
  HRESULT STDMETHODCALLTYPE GetDescription(BSTR* text) override { return Copy(m_description, text); }
  HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* text) override { return Copy(m_helpFile, text); }
  HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* context) override {
    if (!context) return E_INVALIDARG;
    *context = m_helpContext;
    return S_OK;
  }

  // ICreateErrorInfo
  HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override {
    m_guid = guid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR text) override { return Store(text, m_source); }
  HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR text) override { return Store(text, m_description); }
  HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR text) override { return Store(text, m_helpFile); }
  HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD context) override {
    m_helpContext = context;
    return S_OK;
  }

  // ISupportErrorInfo: the object speaks for the interface it names.
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
    return riid == m_guid ? S_OK : S_FALSE;
  }

 private:
  // The flag keeps null apart from empty: after SetSource(u"") GetSource gives an empty string,
  // after SetSource(nullptr) it gives null.
  struct Text {
    bool set = false;
    std::u16string value;
  };

  static HRESULT Copy(const Text& from, BSTR* to) {
    if (!to) return E_INVALIDARG;
    *to = from.set ? SysAllocString(from.value.c_str()) : nullptr;
    return S_OK;
  }
  static HRESULT Store(LPOLESTR text, Text& to) {
    try {
      to.set = text != nullptr;
      to.value = text ? text : u"";
    } catch (const std::bad_alloc&) {
      // The flag is already set when the assignment throws, so the whole field goes back to unset.
      to = Text();
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  // Starts at one, the reference that CreateErrorInfo hands to its caller.
  std::atomic<ULONG> m_refs{1};
  GUID m_guid{};
  Text m_source, m_description, m_helpFile;
  DWORD m_helpContext = 0;
};

// The thread's slot owns one reference, dropped when the thread ends.
struct ErrorSlot {
  IErrorInfo* info = nullptr;
  ~ErrorSlot() {
    if (info) info->Release();
  }
};
thread_local ErrorSlot t_slot;

}  // namespace

extern "C" {

HRESULT WINAPI CreateErrorInfo(ICreateErrorInfo** info) {
  if (!info) return E_INVALIDARG;
  ErrorObject* created = new (std::nothrow) ErrorObject();
  *info = created;
  return created ? S_OK : E_OUTOFMEMORY;
}

HRESULT WINAPI SetErrorInfo(ULONG reserved, IErrorInfo* info) {
  if (reserved) return E_INVALIDARG;
  // Taken before the old object is released, so setting the object already in the slot cannot
  // destroy it.
  if (info) info->AddRef();
  if (IErrorInfo* old = t_slot.info) old->Release();
  t_slot.info = info;
  return S_OK;
}

HRESULT WINAPI GetErrorInfo(ULONG reserved, IErrorInfo** info) {
  if (reserved || !info) return E_INVALIDARG;
  *info = t_slot.info;
  // The slot's reference moves to the caller, hence no AddRef; a second call in a row gives null
  // and S_FALSE.
  t_slot.info = nullptr;
  return *info ? S_OK : S_FALSE;
}

}  // extern "C"

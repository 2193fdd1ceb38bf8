// A dual interface that a part of CFLVFile3 serves: its IUnknown is the object's (the
// controlling unknown, which outlives the part), and its IDispatch is the interface's own
// type information, names and calls included.
#pragma once

#include "platform/Resources.h"
#include "platform/win.h"
#include "server/TypeInfo.h"

namespace telo::component {

// Reference counting and interface queries go to the controller, so a client holding only this
// part keeps the whole object alive and can reach its other interfaces. The dispatch methods find
// their type information by the identifier of Interface, which leaves a derived class just the
// interface's own methods to write.
template <typename Interface>
class ObjectPart : public Interface {
 public:
  // The pointer is kept without AddRef: a counted reference from a part to its own object would
  // keep the count from reaching zero.
  explicit ObjectPart(IUnknown* controller) noexcept : m_controller(controller) {}
  ObjectPart(const ObjectPart&) = delete;
  ObjectPart& operator=(const ObjectPart&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return m_controller->QueryInterface(iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return m_controller->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return m_controller->Release(); }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return server::DispatchTypeInfoCount(__uuidof(Interface), count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    return server::DispatchTypeInfo(__uuidof(Interface), index, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    // IDispatch reserves this argument, which must be IID_NULL.
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    ComPtr<ITypeInfo> info;
    TELO_RETURN_IF_FAILED(server::LoadRegisteredTypeInfo(__uuidof(Interface), info.put()));
    return info->GetIDsOfNames(names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argumentError) override {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    ComPtr<ITypeInfo> info;
    TELO_RETURN_IF_FAILED(server::LoadRegisteredTypeInfo(__uuidof(Interface), info.put()));
    // The type information describes the vtable of Interface, so exactly that pointer has to be
    // passed.
    return info->Invoke(static_cast<Interface*>(this), id, flags, params, result, exception, argumentError);
  }

 protected:
  // Protected, so that nobody deletes a part through this base; its lifetime is the object's.
  ~ObjectPart() = default;

 private:
  IUnknown* m_controller;
};

}  // namespace telo::component

// IUnknown and IClassFactory with the macros COM declarations are written in.
#pragma once

#include "Guid.h"

// Lets COM-style interface declarations compile as plain C++ structs with virtual methods, and
// declares the two base interfaces that other COM types derive from. The macros either vanish or
// expand to ordinary C++, so an interface is an abstract struct whose vtable follows declaration
// order. A client gets an object through a class factory, asks it for interfaces by ID and ends
// each reference with Release.
#define interface struct
#define MIDL_INTERFACE(x) struct
#define BEGIN_INTERFACE
#define END_INTERFACE
#define CONST_VTBL
#define FORCEINLINE inline
#define PURE = 0
#define STDMETHODVCALLTYPE
#define STDAPICALLTYPE
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method
#define STDMETHODIMP HRESULT STDMETHODCALLTYPE
#define STDMETHODIMP_(type) type STDMETHODCALLTYPE
#define STDAPI_(type) extern "C" type STDAPICALLTYPE
#define __RPC_USER
#define __RPC_STUB
#define __RPC_FAR
#define __REQUIRED_RPCNDR_H_VERSION__ 475

DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
// The macro drops this string, so the numeric forms before and after the struct carry the ID and
// must agree with it.
MIDL_INTERFACE("00000000-0000-0000-c000-000000000046")
IUnknown {
  // These three must stay first and in this order, since callers reach them by vtable slot.
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  // Protected, so deleting through an interface pointer does not compile and Release stays the way
  // out; not virtual, so it adds no vtable slot.
  ~IUnknown() = default;
};
__CRT_UUID_DECL(IUnknown, 0x00000000, 0x0000, 0x0000, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
typedef IUnknown* LPUNKNOWN;

DEFINE_GUID(IID_IClassFactory, 0x00000001, 0x0000, 0x0000, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
MIDL_INTERFACE("00000001-0000-0000-c000-000000000046")
IClassFactory : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;
};
__CRT_UUID_DECL(IClassFactory, 0x00000001, 0x0000, 0x0000, 0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)
typedef IClassFactory* LPCLASSFACTORY;

// The owners of every platform resource the system holds: COM interface pointers,
// BSTRs, VARIANTs, COM task-allocator blocks, file handles, registry keys, process-heap blocks,
// codec handles and critical sections. Each owns exactly one value, cannot be copied by accident, and releases
// what it holds before put() hands out its address.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "platform/HResult.h"
#include "platform/win.h"

namespace telo {

template <typename T>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  ComPtr(std::nullptr_t) noexcept {}
  explicit ComPtr(T* p) noexcept : m_p(p) { AddRefIfAny(); }  // takes a new reference
  ComPtr(const ComPtr& other) noexcept : m_p(other.m_p) { AddRefIfAny(); }
  ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~ComPtr() { reset(); }

  ComPtr& operator=(const ComPtr& other) noexcept {
    ComPtr(other).swap(*this);
    return *this;
  }
  ComPtr& operator=(ComPtr&& other) noexcept {
    ComPtr(std::move(other)).swap(*this);
    return *this;
  }
  ComPtr& operator=(std::nullptr_t) noexcept {
    reset();
    return *this;
  }

  // Adopts a reference the caller already owns.
  static ComPtr Attach(T* p) noexcept {
    ComPtr r;
    r.m_p = p;
    return r;
  }

  T* get() const noexcept { return m_p; }
  T* operator->() const noexcept { return m_p; }
  explicit operator bool() const noexcept { return m_p != nullptr; }
  T** put() noexcept {
    reset();
    return &m_p;
  }
  void** put_void() noexcept { return reinterpret_cast<void**>(put()); }
  T* detach() noexcept { return std::exchange(m_p, nullptr); }
  void reset() noexcept {
    if (T* p = std::exchange(m_p, nullptr)) p->Release();
  }
  void swap(ComPtr& other) noexcept { std::swap(m_p, other.m_p); }

  // Hands a new reference to an out-parameter.
  void CopyTo(T** out) const noexcept {
    *out = m_p;
    AddRefIfAny();
  }

  // The interface U of the same object, through U's own identifier.
  template <typename U>
  HRESULT QueryTo(ComPtr<U>& out) const noexcept {
    if (!m_p) {
      out.reset();
      return E_POINTER;
    }
    return m_p->QueryInterface(__uuidof(U), out.put_void());
  }
  // The same as an owner; raises the query's failure (E_NOINTERFACE for a null answer).
  template <typename U>
  ComPtr<U> Query() const {
    ComPtr<U> out;
    ThrowIfFailed(QueryTo(out));
    if (!out) ThrowHResult(E_NOINTERFACE);
    return out;
  }

 private:
  void AddRefIfAny() const noexcept {
    if (m_p) m_p->AddRef();
  }
  T* m_p = nullptr;
};

class UniqueBstr {
 public:
  UniqueBstr() noexcept = default;
  explicit UniqueBstr(BSTR s) noexcept : m_s(s) {}
  UniqueBstr(const UniqueBstr&) = delete;
  UniqueBstr& operator=(const UniqueBstr&) = delete;
  UniqueBstr(UniqueBstr&& other) noexcept : m_s(other.release()) {}
  UniqueBstr& operator=(UniqueBstr&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueBstr() { reset(); }

  // A copy of a zero-terminated string; raises E_OUTOFMEMORY.
  static UniqueBstr Copy(const OLECHAR* text) {
    return CopyLength(text, text ? static_cast<UINT>(std::char_traits<OLECHAR>::length(text)) : 0);
  }
  static UniqueBstr CopyLength(const OLECHAR* text, UINT chars) {
    BSTR s = SysAllocStringLen(text, chars);
    if (!s) ThrowOutOfMemory();
    return UniqueBstr(s);
  }

  BSTR get() const noexcept { return m_s; }
  BSTR* put() noexcept {
    reset();
    return &m_s;
  }
  BSTR release() noexcept { return std::exchange(m_s, nullptr); }
  void reset(BSTR s = nullptr) noexcept {
    if (BSTR old = std::exchange(m_s, s)) SysFreeString(old);
  }
  UINT length() const noexcept { return SysStringLen(m_s); }

 private:
  BSTR m_s = nullptr;
};

class UniqueVariant {
 public:
  UniqueVariant() noexcept { VariantInit(&m_v); }
  UniqueVariant(const UniqueVariant& other) : UniqueVariant() { ThrowIfFailed(Copy(&m_v, &other.m_v)); }
  UniqueVariant& operator=(const UniqueVariant& other) {
    if (this != &other) ThrowIfFailed(Copy(&m_v, &other.m_v));
    return *this;
  }
  UniqueVariant(UniqueVariant&& other) noexcept : m_v(other.m_v) { VariantInit(&other.m_v); }
  UniqueVariant& operator=(UniqueVariant&& other) noexcept {
    if (this != &other) {
      VariantClear(&m_v);
      m_v = other.m_v;
      VariantInit(&other.m_v);
    }
    return *this;
  }
  ~UniqueVariant() { VariantClear(&m_v); }

  static UniqueVariant CopyOf(const VARIANT& v) {
    UniqueVariant r;
    ThrowIfFailed(Copy(&r.m_v, &v));
    return r;
  }
  static UniqueVariant Double(double d) noexcept {
    UniqueVariant r;
    r.m_v.vt = VT_R8;
    r.m_v.dblVal = d;
    return r;
  }
  static UniqueVariant Bool(bool b) noexcept {
    UniqueVariant r;
    r.m_v.vt = VT_BOOL;
    r.m_v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
  }
  static UniqueVariant Int(LONG i) noexcept {
    UniqueVariant r;
    r.m_v.vt = VT_I4;
    r.m_v.lVal = i;
    return r;
  }

  const VARIANT& get() const noexcept { return m_v; }
  VARIANT* put() noexcept {
    VariantClear(&m_v);
    return &m_v;
  }
  VARTYPE type() const noexcept { return m_v.vt; }

 private:
  // Some headers declare the source without const; VariantCopy never changes it.
  static HRESULT Copy(VARIANT* dest, const VARIANT* source) noexcept {
    return VariantCopy(dest, const_cast<VARIANT*>(source));
  }
  VARIANT m_v;
};

// A block from the COM task allocator, such as the string ProgIDFromCLSID hands out.
template <typename T>
class UniqueCoTaskMem {
 public:
  UniqueCoTaskMem() noexcept = default;
  UniqueCoTaskMem(const UniqueCoTaskMem&) = delete;
  UniqueCoTaskMem& operator=(const UniqueCoTaskMem&) = delete;
  ~UniqueCoTaskMem() { reset(); }

  T* get() const noexcept { return m_p; }
  T** put() noexcept {
    reset();
    return &m_p;
  }
  void reset() noexcept {
    if (T* p = std::exchange(m_p, nullptr)) CoTaskMemFree(p);
  }

 private:
  T* m_p = nullptr;
};

// A SAFEARRAY the holder must destroy, such as one returned through an out-parameter.
class UniqueSafeArray {
 public:
  UniqueSafeArray() noexcept = default;
  explicit UniqueSafeArray(SAFEARRAY* array) noexcept : m_p(array) {}
  UniqueSafeArray(const UniqueSafeArray&) = delete;
  UniqueSafeArray& operator=(const UniqueSafeArray&) = delete;
  UniqueSafeArray(UniqueSafeArray&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  UniqueSafeArray& operator=(UniqueSafeArray&& other) noexcept {
    if (this != &other) {
      reset();
      m_p = std::exchange(other.m_p, nullptr);
    }
    return *this;
  }
  ~UniqueSafeArray() { reset(); }

  SAFEARRAY* get() const noexcept { return m_p; }
  SAFEARRAY** put() noexcept {
    reset();
    return &m_p;
  }
  SAFEARRAY* release() noexcept { return std::exchange(m_p, nullptr); }
  void reset() noexcept {
    if (SAFEARRAY* p = std::exchange(m_p, nullptr)) SafeArrayDestroy(p);
  }

 private:
  SAFEARRAY* m_p = nullptr;
};

// Exception information an IDispatch::Invoke callee may fill: its three strings.
class UniqueExcepInfo {
 public:
  UniqueExcepInfo() noexcept : m_info() {}
  UniqueExcepInfo(const UniqueExcepInfo&) = delete;
  UniqueExcepInfo& operator=(const UniqueExcepInfo&) = delete;
  ~UniqueExcepInfo() {
    SysFreeString(m_info.bstrSource);
    SysFreeString(m_info.bstrDescription);
    SysFreeString(m_info.bstrHelpFile);
  }

  EXCEPINFO* get() noexcept { return &m_info; }

 private:
  EXCEPINFO m_info;
};

class UniqueHandle {
 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(HANDLE h) noexcept : m_h(h) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : m_h(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  HANDLE get() const noexcept { return m_h; }
  bool valid() const noexcept { return m_h != nullptr && m_h != INVALID_HANDLE_VALUE; }
  HANDLE release() noexcept { return std::exchange(m_h, INVALID_HANDLE_VALUE); }
  void reset(HANDLE h = INVALID_HANDLE_VALUE) noexcept {
    HANDLE old = std::exchange(m_h, h);
    if (old != nullptr && old != INVALID_HANDLE_VALUE) CloseHandle(old);
  }

 private:
  HANDLE m_h = INVALID_HANDLE_VALUE;
};

// A block of the process heap; hosts and media objects exchange such blocks.
class HeapBlock {
 public:
  HeapBlock() noexcept = default;
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  HeapBlock(HeapBlock&& other) noexcept
      : m_p(std::exchange(other.m_p, nullptr)), m_size(std::exchange(other.m_size, 0)) {}
  HeapBlock& operator=(HeapBlock&& other) noexcept {
    if (this != &other) {
      reset();
      m_p = std::exchange(other.m_p, nullptr);
      m_size = std::exchange(other.m_size, 0);
    }
    return *this;
  }
  ~HeapBlock() { reset(); }

  // Returns false, holding nothing, when the heap cannot supply the block.
  bool Allocate(size_t bytes, bool zeroed = false) noexcept {
    reset();
    m_p = static_cast<BYTE*>(HeapAlloc(GetProcessHeap(), zeroed ? HEAP_ZERO_MEMORY : 0, bytes));
    m_size = m_p ? bytes : 0;
    return m_p != nullptr;
  }
  BYTE* get() const noexcept { return m_p; }
  size_t size() const noexcept { return m_size; }
  BYTE* release() noexcept {
    m_size = 0;
    return std::exchange(m_p, nullptr);
  }
  void reset() noexcept {
    if (BYTE* p = std::exchange(m_p, nullptr)) HeapFree(GetProcessHeap(), 0, p);
    m_size = 0;
  }

 private:
  BYTE* m_p = nullptr;
  size_t m_size = 0;
};

// An open registry key.
class UniqueRegKey {
 public:
  UniqueRegKey() noexcept = default;
  UniqueRegKey(const UniqueRegKey&) = delete;
  UniqueRegKey& operator=(const UniqueRegKey&) = delete;
  UniqueRegKey(UniqueRegKey&& other) noexcept : m_key(std::exchange(other.m_key, nullptr)) {}
  UniqueRegKey& operator=(UniqueRegKey&& other) noexcept {
    if (this != &other) {
      reset();
      m_key = std::exchange(other.m_key, nullptr);
    }
    return *this;
  }
  ~UniqueRegKey() { reset(); }

  HKEY get() const noexcept { return m_key; }
  HKEY* put() noexcept {
    reset();
    return &m_key;
  }
  void reset() noexcept {
    if (HKEY k = std::exchange(m_key, nullptr)) RegCloseKey(k);
  }

 private:
  HKEY m_key = nullptr;
};

// An open Video for Windows codec.
class UniqueHic {
 public:
  UniqueHic() noexcept = default;
  explicit UniqueHic(HIC hic) noexcept : m_hic(hic) {}
  UniqueHic(const UniqueHic&) = delete;
  UniqueHic& operator=(const UniqueHic&) = delete;
  UniqueHic(UniqueHic&& other) noexcept : m_hic(other.release()) {}
  UniqueHic& operator=(UniqueHic&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueHic() { reset(); }

  HIC get() const noexcept { return m_hic; }
  explicit operator bool() const noexcept { return m_hic != nullptr; }
  HIC release() noexcept { return std::exchange(m_hic, nullptr); }
  void reset(HIC hic = nullptr) noexcept {
    if (HIC old = std::exchange(m_hic, hic)) ICClose(old);
  }

 private:
  HIC m_hic = nullptr;
};

// A critical section: a lock within the process, re-entrant for its owner thread and
// released only by it. Under Wine a mutex wait is a round trip to the server; this is not.
class CriticalSection {
 public:
  CriticalSection() noexcept { InitializeCriticalSection(&m_section); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  ~CriticalSection() { DeleteCriticalSection(&m_section); }

  void Enter() noexcept { EnterCriticalSection(&m_section); }
  void Leave() noexcept { LeaveCriticalSection(&m_section); }

 private:
  CRITICAL_SECTION m_section;
};

}  // namespace telo

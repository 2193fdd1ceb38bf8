// What every object of the library shares: the live count, late binding, the failure edge
// and the private interface through which the library's objects reach each other's fields.
#pragma once

#include <array>

#include "TeloMedia.h"
#include "platform/HResult.h"
#include "platform/Resources.h"
#include "platform/win.h"

namespace telo::medialib {

struct VideoFormatFields {
  LONG fourCC = 0;
  LONG bitRate = 0;
  double frameRate = 0.0;
  LONG width = 0;
  LONG height = 0;
  LONG colorSpace = 0;
  LONG altWidth = 0;
  LONG altHeight = 0;
  LONG codecKind = 0;
};

struct CodecVideoFields {
  LONG keyFrameInterval = 0;
  LONG quality = 0;
};

struct AudioFormatFields {
  LONG formatTag = 0;
  LONG sampleRate = 0;
  LONG bitRate = 0;
  LONG channels = 0;
  LONG bitsPerSample = 0;
  LONG option = 0;
  LONG channelMask = 0;
};

struct Mp3Flags {
  std::array<VARIANT_BOOL, 6> flags{};  // Mp3Flag1 at index 0
};

struct CompressedFrameFields {
  LONG fourCC = 0;
  LONG keyFrame = 0;
};

inline constexpr LONG kMaxPlanes = 4;

struct UncompressedFrameFields {
  std::array<LONG, kMaxPlanes> strides{};
  LONG colorSpace = 0;
  LONG width = 0;
  LONG height = 0;
  LONG altWidth = 0;
  LONG altHeight = 0;
};

// The target a frame transform converts to; 0 fields mean the input's.
struct TransformTarget {
  bool set = false;
  LONG colorSpace = 0;
  LONG width = 0;
  LONG height = 0;
};

// The buffer of a frame or sound buffer, for the library's own writers, which fill it
// whole: a new block as AllocateBuffer makes it, but without zeroing bytes about to be
// written. The hosts' AllocateBuffer still zeroes.
class DataBlock {
 public:
  virtual HRESULT AllocateUnfilled(LONG size) noexcept = 0;

 protected:
  ~DataBlock() = default;
};

// The parts an object has; the others stay null.
struct ObjectState {
  VideoFormatFields* video = nullptr;
  CodecVideoFields* codec = nullptr;
  AudioFormatFields* audio = nullptr;
  Mp3Flags* mp3 = nullptr;
  CompressedFrameFields* compressed = nullptr;
  UncompressedFrameFields* uncompressed = nullptr;
  TransformTarget* transform = nullptr;
  DataBlock* data = nullptr;
};

// In-process only: many members are put-only, yet CopyFrom, Clone and the later codecs
// need them. The pointers live as long as the object.
extern const IID IID_IMediaObjectState;
class IMediaObjectState : public IUnknown {
 public:
  virtual void STDMETHODCALLTYPE GetState(ObjectState* state) noexcept = 0;
};

// The state of an object of this library; E_NOINTERFACE for one from elsewhere.
HRESULT GetObjectState(IUnknown* object, ObjectState* state) noexcept;

// A new block of `size` bytes, its data size `size`, for a frame or sound buffer of this
// library, left for the caller to fill whole; *buffer its start. E_NOINTERFACE for an
// object from elsewhere.
HRESULT AllocateUnfilled(IUnknown* object, LONG size, BYTE** buffer) noexcept;

// A media data object's buffer up to its data size, the object held while it is read.
struct DataBuffer {
  ComPtr<IMediaData> data;
  BYTE* bytes = nullptr;
  size_t size = 0;
};
// E_NOINTERFACE without IMediaData; E_INVALIDARG for a data size without a buffer.
HRESULT ReadDataBuffer(IUnknown* object, DataBuffer* buffer) noexcept;

// Counts itself into LiveObjects().
class LiveObject {
 public:
  LiveObject(const LiveObject&) = delete;
  LiveObject& operator=(const LiveObject&) = delete;

 protected:
  LiveObject() noexcept;
  ~LiveObject();
};

// Leaves on the calling thread the error object of a failure and returns hr: source the
// class's ProgID, the failing interface's identifier, and a description naming the member
// and what the HRESULT means.
HRESULT ReportFailure(const OLECHAR* progId, REFIID iid, const char* member, HRESULT hr) noexcept;

// ISupportErrorInfo and the one failure edge of a class of the library, as WIL's
// CATCH_RETURN and C++/WinRT's to_hresult. Every member that can fail runs its body through
// Edge: a failed HRESULT or a raised HResultError comes back as the HRESULT, with the error
// object ReportFailure leaves. Derived names its ProgID (kProgId, "TeloMedia.<Class>.1") and
// answers its interfaces through InterfaceFor; each of those but IDispatch reports.
template <typename Derived>
class ReportsFailures : public ISupportErrorInfo {
 public:
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
    if (iid == IID_IDispatch || iid == IID_ISupportErrorInfo || iid == IID_IMediaObjectState) return S_FALSE;
    return static_cast<Derived*>(this)->InterfaceFor(iid) ? S_OK : S_FALSE;
  }

 protected:
  ~ReportsFailures() = default;

  // Body returns an HRESULT; member names the method in the description.
  template <typename Body>
  static HRESULT Edge(REFIID iid, const char* member, Body&& body) noexcept {
    HRESULT hr = E_UNEXPECTED;
    try {
      hr = body();
    } catch (...) {
      hr = CurrentExceptionToHResult();
    }
    return FAILED(hr) ? ReportFailure(Derived::kProgId, iid, member, hr) : hr;
  }

  // A property's get: the value, or E_POINTER for a null out-parameter.
  template <typename T>
  static HRESULT GetProperty(REFIID iid, const char* member, T* out, T value) noexcept {
    return Edge(iid, member, [&] {
      if (!out) return E_POINTER;
      *out = value;
      return S_OK;
    });
  }

  void* ErrorInfoInterfaceFor(REFIID iid) noexcept {
    return iid == IID_ISupportErrorInfo ? static_cast<ISupportErrorInfo*>(this) : nullptr;
  }
};

// The type information of one of the library's interfaces, from its registered type
// library (TeloMedia 1.0). Fails where that is not registered, always natively: the
// stand-in reads no type libraries.
HRESULT LoadLibraryTypeInfo(REFIID iid, ITypeInfo** info) noexcept;

// IDispatch for late binding, through ITypeInfo::Invoke on Primary's type information,
// loaded on first use. Without the registered type library it offers no type information
// and no names (E_NOTIMPL).
template <typename Primary, typename... More>
class LibraryDispatch : public Primary, public More... {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    ComPtr<ITypeInfo> info;
    *count = SUCCEEDED(TypeInfo(info)) ? 1 : 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    ComPtr<ITypeInfo> found;
    TELO_RETURN_IF_FAILED(TypeInfo(found));
    *info = found.detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    ComPtr<ITypeInfo> info;
    TELO_RETURN_IF_FAILED(TypeInfo(info));
    return info->GetIDsOfNames(names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argumentError) override {
    if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    ComPtr<ITypeInfo> info;
    TELO_RETURN_IF_FAILED(TypeInfo(info));
    return info->Invoke(static_cast<Primary*>(this), id, flags, params, result, exception, argumentError);
  }

 protected:
  ~LibraryDispatch() = default;

 private:
  HRESULT TypeInfo(ComPtr<ITypeInfo>& info) noexcept {
    if (!m_typeInfo && FAILED(LoadLibraryTypeInfo(__uuidof(Primary), m_typeInfo.put()))) return E_NOTIMPL;
    info = m_typeInfo;
    return S_OK;
  }
  ComPtr<ITypeInfo> m_typeInfo;
};

}  // namespace telo::medialib

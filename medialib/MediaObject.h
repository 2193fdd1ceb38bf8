// What every object of the library shares: the live count, late binding and the
// private interface through which the library's objects reach each other's fields.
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

// The parts an object has; the others stay null.
struct ObjectState {
  VideoFormatFields* video = nullptr;
  CodecVideoFields* codec = nullptr;
  AudioFormatFields* audio = nullptr;
  Mp3Flags* mp3 = nullptr;
  CompressedFrameFields* compressed = nullptr;
  UncompressedFrameFields* uncompressed = nullptr;
  TransformTarget* transform = nullptr;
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

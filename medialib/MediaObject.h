// What every object of the library shares: the live count, the IDispatch members and the
// private interface through which the library's objects reach each other's fields.
#pragma once

#include <array>

#include "TeloMedia.h"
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

// The library's type library registers with its own server, which comes later; until
// then late binding finds no type information and no names.
template <typename... Interfaces>
class DispatchStub : public Interfaces... {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

 protected:
  ~DispatchStub() = default;
};

}  // namespace telo::medialib

// IMediaData over a buffer from the process heap, for the frame and sound buffer classes.
#pragma once

#include <utility>

#include "medialib/BlockPool.h"
#include "medialib/LibraryModule.h"
#include "medialib/MediaObject.h"
#include "platform/Resources.h"

namespace telo::medialib {

// Derived is the class (see ReportsFailures); Interface its primary interface.
template <typename Derived, typename Interface>
class MediaDataImpl : public server::ObjectRoot,
                      public LibraryDispatch<Interface>,
                      public IMediaObjectState,
                      public ReportsFailures<Derived>,
                      private DataBlock,
                      private LiveObject {
  using Reports = ReportsFailures<Derived>;

 public:
  MediaDataImpl(IUnknown* controller, LONG mediaType) noexcept : ObjectRoot(controller), m_mediaType(mediaType) {}

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() noexcept {}

  HRESULT STDMETHODCALLTYPE get_MediaType(LONG* value) override {
    return Reports::GetProperty(IID_IMediaData, __func__, value, m_mediaType);
  }

  // A new zeroed block replaces the old one, whose bytes are not kept; on failure the old
  // block and data size stay.
  HRESULT STDMETHODCALLTYPE AllocateBuffer(LONG size) override {
    return Reports::Edge(IID_IMediaData, __func__, [&] { return Allocate(size, true); });
  }
  // Null until AllocateBuffer.
  HRESULT STDMETHODCALLTYPE get_Buffer(BYTE** value) override {
    return Reports::GetProperty(IID_IMediaData, __func__, value, m_buffer.get());
  }
  HRESULT STDMETHODCALLTYPE get_DataSize(LONG* value) override {
    return Reports::GetProperty(IID_IMediaData, __func__, value, m_dataSize);
  }
  HRESULT STDMETHODCALLTYPE put_DataSize(LONG value) override {
    return Reports::Edge(IID_IMediaData, __func__, [&] {
      if (value < 0 || static_cast<size_t>(value) > m_buffer.size()) return E_INVALIDARG;
      m_dataSize = value;
      return S_OK;
    });
  }
  HRESULT STDMETHODCALLTYPE get_Discontinuity(VARIANT_BOOL* value) override {
    return Reports::GetProperty(IID_IMediaData, __func__, value, m_discontinuity);
  }
  HRESULT STDMETHODCALLTYPE put_Discontinuity(VARIANT_BOOL value) override {
    m_discontinuity = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TimeStamp(double* value) override {
    return Reports::GetProperty(IID_IMediaData, __func__, value, m_timeStamp);
  }
  HRESULT STDMETHODCALLTYPE put_TimeStamp(double value) override {
    m_timeStamp = value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Duration(double* value) override {
    return Reports::GetProperty(IID_IMediaData, __func__, value, m_duration);
  }
  HRESULT STDMETHODCALLTYPE put_Duration(double value) override {
    m_duration = value;
    return S_OK;
  }

 protected:
  ~MediaDataImpl() { TheBlockPool().Give(std::move(m_buffer)); }

  // What GetState says of every media data object: its block, for the library's writers.
  void DataState(ObjectState* state) noexcept {
    *state = ObjectState{};
    state->data = this;
  }

  // The answers every media data class gives; null for other identifiers.
  void* MediaDataInterfaceFor(REFIID iid) noexcept {
    if (iid == IID_IDispatch || iid == IID_IMediaData) return static_cast<Interface*>(this);
    if (iid == IID_IMediaObjectState) return static_cast<IMediaObjectState*>(this);
    return Reports::ErrorInfoInterfaceFor(iid);
  }

 private:
  HRESULT AllocateUnfilled(LONG size) noexcept override {
    return Reports::Edge(IID_IMediaData, "AllocateBuffer", [&] { return Allocate(size, false); });
  }

  // Blocks that are filled whole may be ones a released object left in the pool.
  HRESULT Allocate(LONG size, bool zeroed) noexcept {
    if (size < 0) return E_INVALIDARG;
    HeapBlock block;
    if (zeroed) block.Allocate(static_cast<size_t>(size), true);
    else block = TheBlockPool().Take(static_cast<size_t>(size));
    if (!block.get()) return E_OUTOFMEMORY;
    TheBlockPool().Give(std::exchange(m_buffer, std::move(block)));
    m_dataSize = size;
    return S_OK;
  }

  const LONG m_mediaType;
  HeapBlock m_buffer;
  LONG m_dataSize = 0;
  VARIANT_BOOL m_discontinuity = VARIANT_FALSE;
  double m_timeStamp = 0.0;
  double m_duration = 0.0;
};

}  // namespace telo::medialib

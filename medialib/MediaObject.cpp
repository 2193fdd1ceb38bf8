/*
 * Gives the library's objects their common services: a process-wide count of live objects, access
 * to each other's fields and buffers, error reporting and type information. Field access goes
 * through a private interface, so an object from elsewhere shows itself by lacking it and callers
 * can fall back to public interfaces. The helpers with out-parameters reset them before doing
 * anything else, so those pointers must not be null.
 */
#include "medialib/MediaObject.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/HResult.h"
#include "platform/Text.h"
#include "platform/ThreadErrorInfo.h"


namespace telo::medialib {

// {6C1F2B8E-4D7A-4E35-9B0C-2F8A91D3E6B4}: private to this library, never registered.
const IID IID_IMediaObjectState = {0x6c1f2b8e, 0x4d7a, 0x4e35, {0x9b, 0x0c, 0x2f, 0x8a, 0x91, 0xd3, 0xe6, 0xb4}};

namespace {
// Atomic because objects may be created and released on different threads at once.
std::atomic<LONG> g_liveObjects{0};
}

LiveObject::LiveObject() noexcept { ++g_liveObjects; }
LiveObject::~LiveObject() { --g_liveObjects; }

LONG LiveObjects() noexcept { return g_liveObjects.load(); }

HRESULT GetObjectState(IUnknown* object, ObjectState* state) noexcept {
  *state = ObjectState{};
  if (!object) return E_POINTER;
  // This reference ends with the function. The pointers in the state do not keep the object alive,
  // so the caller must hold it while using them.
  ComPtr<IMediaObjectState> access;
  if (FAILED(object->QueryInterface(IID_IMediaObjectState, access.put_void()))) return E_NOINTERFACE;
  access->GetState(state);
  return S_OK;
}

HRESULT AllocateUnfilled(IUnknown* object, LONG size, BYTE** buffer) noexcept {
  *buffer = nullptr;
  ObjectState state;
  TELO_RETURN_IF_FAILED(GetObjectState(object, &state));
  if (!state.data) return E_NOINTERFACE;
  TELO_RETURN_IF_FAILED(state.data->AllocateUnfilled(size));
  // The address is asked for only after the allocation, since that puts a new block in place of
  // the old one.
  ComPtr<IMediaData> data;
  TELO_RETURN_IF_FAILED(object->QueryInterface(IID_IMediaData, data.put_void()));
  return data->get_Buffer(buffer);
}

HRESULT ReadDataBuffer(IUnknown* object, DataBuffer* buffer) noexcept {
  *buffer = DataBuffer{};
  if (!object) return E_POINTER;
  if (FAILED(object->QueryInterface(IID_IMediaData, buffer->data.put_void()))) return E_NOINTERFACE;
  LONG size = 0;
  TELO_RETURN_IF_FAILED(buffer->data->get_Buffer(&buffer->bytes));
  TELO_RETURN_IF_FAILED(buffer->data->get_DataSize(&size));
  // Checked before the cast: a size of -1 would turn into a huge size_t. An empty buffer may have
  // a null address.
  if (size < 0 || (size > 0 && !buffer->bytes)) return E_INVALIDARG;
  buffer->size = static_cast<size_t>(size);
  return S_OK;
}

namespace {

// What the HRESULTs the library's objects give mean for the call; empty for others.
const char* Meaning(HRESULT hr) noexcept {
  switch (hr) {
    case E_POINTER: return ": a pointer it needs is null";
    case E_INVALIDARG: return ": an argument is out of range";
    case E_NOINTERFACE: return ": an object lacks an interface it needs";
    case E_UNEXPECTED: return ": the object is in no state for it";
    case E_OUTOFMEMORY: return ": out of memory";
    case E_NOTIMPL: return ": not supported";
    case MediaError_NotConfigured: return ": the decoder has had no configuration";
    case MediaError_NoCodec: return ": this platform has no codec for the coding";
    default: return "";
  }
}

}  // namespace

HRESULT ReportFailure(const OLECHAR* progId, REFIID iid, const char* member, HRESULT hr) noexcept {
  char text[160];
  const int length = std::snprintf(text, sizeof(text), "%s failed%s (0x%08X)", member, Meaning(hr),
                                   static_cast<unsigned>(hr));
  if (length <= 0) return hr;
  // snprintf returns the length the full text would have had. A result of 200 is cut to 159, the
  // characters that fit before the terminator.
  const size_t bytes = std::min(static_cast<size_t>(length), sizeof(text) - 1);
  try {
    SetThreadErrorInfo(progId, AnsiToWide(text, bytes).c_str(), iid);
  } catch (...) {
    // Without memory for the text the failure still comes back.
  }
  return hr;
}

HRESULT LoadLibraryTypeInfo(REFIID iid, ITypeInfo** info) noexcept {
  *info = nullptr;
  // Registered for its own locale only; LoadRegTypeLib does not fall back to it.
  constexpr LCID kLibraryLocale = 0x409;
  ComPtr<ITypeLib> library;
  TELO_RETURN_IF_FAILED(LoadRegTypeLib(LIBID_TeloMedia, 1, 0, kLibraryLocale, library.put()));
  return library->GetTypeInfoOfGuid(iid, info);
}

}  // namespace telo::medialib

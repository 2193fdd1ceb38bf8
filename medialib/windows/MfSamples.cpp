/*
 * Builds Media Foundation samples around a single memory buffer and gives read access to the bytes
 * of existing ones. A filled sample starts as an empty one of the same capacity, then gets its
 * bytes, length and time. Failed calls leave as HResultError.
 */
#include "medialib/windows/MfSamples.h"

#include <cstring>

#include "platform/HResult.h"

namespace telo::medialib {

ComPtr<IMFSample> NewOutputSample(DWORD capacity) {
  ComPtr<IMFSample> sample;
  ThrowIfFailed(MFCreateSample(sample.put()));
  ComPtr<IMFMediaBuffer> buffer;
  ThrowIfFailed(MFCreateMemoryBuffer(capacity, buffer.put()));
  ThrowIfFailed(sample->AddBuffer(buffer.get()));
  return sample;
}

ComPtr<IMFSample> NewSample(const uint8_t* data, size_t size, LONGLONG time) {
  if (size > 0x7FFFFFFF) ThrowHResult(E_INVALIDARG);
  ComPtr<IMFSample> sample = NewOutputSample(static_cast<DWORD>(size));
  ComPtr<IMFMediaBuffer> buffer;
  ThrowIfFailed(sample->GetBufferByIndex(0, buffer.put()));
  BYTE* bytes = nullptr;
  ThrowIfFailed(buffer->Lock(&bytes, nullptr, nullptr));
  if (size > 0) std::memcpy(bytes, data, size);
  ThrowIfFailed(buffer->Unlock());
  // A new memory buffer has a current length of 0 whatever its capacity, so without this a reader
  // would find no bytes.
  ThrowIfFailed(buffer->SetCurrentLength(static_cast<DWORD>(size)));
  ThrowIfFailed(sample->SetSampleTime(time));
  return sample;
}

LockedSample::LockedSample(IMFSample* sample) {
  ThrowIfFailed(sample->ConvertToContiguousBuffer(m_buffer.put()));
  BYTE* bytes = nullptr;
  DWORD length = 0;
  ThrowIfFailed(m_buffer->Lock(&bytes, nullptr, &length));
  m_data = bytes;
  m_size = length;
}

// Runs only for a fully constructed object, so the Lock it pairs with has succeeded.
LockedSample::~LockedSample() { m_buffer->Unlock(); }

}  // namespace telo::medialib

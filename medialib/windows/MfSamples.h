// Media Foundation samples made from bytes, and their bytes read back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "medialib/windows/MfHeaders.h"
#include "platform/Resources.h"

namespace telo::medialib {

// One buffer holding a copy of the bytes, stamped with `time` (100 ns units).
ComPtr<IMFSample> NewSample(const uint8_t* data, size_t size, LONGLONG time);
// One empty buffer of `capacity` bytes, for a transform that wants its output buffers given.
ComPtr<IMFSample> NewOutputSample(DWORD capacity);

// A sample's bytes, locked as one block for the object's life.
class LockedSample {
 public:
  explicit LockedSample(IMFSample* sample);
  ~LockedSample();
  LockedSample(const LockedSample&) = delete;
  LockedSample& operator=(const LockedSample&) = delete;

  const uint8_t* Data() const noexcept { return m_data; }
  size_t Size() const noexcept { return m_size; }

 private:
  ComPtr<IMFMediaBuffer> m_buffer;
  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
};

}  // namespace telo::medialib

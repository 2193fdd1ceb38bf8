#include "medialib/reference/ReferenceCodecs.h"

namespace telo::medialib {
namespace {

void AppendLittleEndian32(std::vector<uint8_t>* out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

HRESULT ReferenceVideoDecoder::Decode(const uint8_t* data, size_t size, bool* ready, Picture* picture) {
  *ready = false;
  if (size == 0) return S_OK;
  if (!data || size > 0x7FFFFFF0) return E_INVALIDARG;
  *picture = Picture{};
  picture->colorSpace = ColorSpace_None;
  picture->width = m_settings.width;
  picture->height = m_settings.height;
  picture->planeCount = 1;
  picture->bytes.reserve(8 + size);
  AppendLittleEndian32(&picture->bytes, static_cast<uint32_t>(m_settings.fourCC));
  AppendLittleEndian32(&picture->bytes, static_cast<uint32_t>(size));
  picture->bytes.insert(picture->bytes.end(), data, data + size);
  picture->strides[0] = static_cast<int>(picture->bytes.size());
  *ready = true;
  return S_OK;
}

}  // namespace telo::medialib

/*
 * Copies format fields through the pointers each object's GetState hands out, so writes land
 * directly in the target's own fields.
 */
#include "medialib/FormatImpl.h"

namespace telo::medialib {

HRESULT CopyFormatState(const ObjectState& to, IMediaFormat* source) noexcept {
  if (!source) return E_POINTER;
  ComPtr<IMediaObjectState> other;
  if (FAILED(source->QueryInterface(IID_IMediaObjectState, other.put_void()))) return E_NOINTERFACE;
  ObjectState from;
  other->GetState(&from);
  const bool video = to.video && from.video;
  const bool audio = to.audio && from.audio;
  // Checked before the first write, so a refused source leaves the target as it was.
  if (!video && !audio) return E_INVALIDARG;
  if (video) *to.video = *from.video;
  if (to.codec && from.codec) *to.codec = *from.codec;
  if (audio) *to.audio = *from.audio;
  if (to.mp3 && from.mp3) *to.mp3 = *from.mp3;
  return S_OK;
}

}  // namespace telo::medialib

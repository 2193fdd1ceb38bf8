// The formats a host may choose for writing: video FourCCs ("H263" always, the VP6 codes
// when a Video for Windows codec is installed for them) and audio wave format tags.
#pragma once

#include <cstdint>

#include "TeloMedia.h"
#include "component/CheckedArray.h"
#include "component/MediaClasses.h"
#include "platform/Resources.h"

namespace telo::component {

class OfferedFormats {
 public:
  // Raises on exhausted memory, keeping what the lists hold by then.
  void Make();
  void Clear() noexcept;

  LONG VideoCount() const noexcept { return static_cast<LONG>(m_videoFourCCs.Count()); }
  LONG AudioCount() const noexcept { return static_cast<LONG>(m_audioFormatTags.Count()); }

  // A new object of `classes` carrying only its class, codec kind and FourCC; raises
  // E_INVALIDARG for an index outside the list and the media library's failure.
  ComPtr<IVideoFormat> VideoFormat(LONG index, const MediaClasses& classes) const;
  // A new object with its format tag (and the MP3 settings); null when the class cannot be
  // made. Raises E_INVALIDARG for an index outside the list.
  ComPtr<IAudioFormat> AudioFormat(LONG index, const MediaClasses& classes) const;

 private:
  CheckedArray<DWORD> m_videoFourCCs;
  CheckedArray<int32_t> m_audioFormatTags;
};

}  // namespace telo::component

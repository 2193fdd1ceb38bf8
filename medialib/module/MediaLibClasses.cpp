/*
 * Builds the table of the library's creatable classes, from which both registration and
 * class-object lookup work. A macro derives an entry's CLSID, names and creation function from the
 * bare class name.
 */
#include "medialib/module/MediaLibClasses.h"

#include "TeloMedia.h"
#include "medialib/MediaLib.h"

namespace telo::medialib {
namespace {

// The library's objects are never aggregated.
template <HRESULT (*Create)(REFIID, void**) noexcept>
HRESULT Unaggregated(IUnknown* outer, REFIID iid, void** object) {
  if (outer) return CLASS_E_NOAGGREGATION;
  return Create(iid, object);
}

// For AudioData this gives CLSID_AudioData, "TeloMedia.AudioData.1" and
// Unaggregated<CreateAudioData>, so a new name needs a CLSID and a Create function spelled to
// match.
#define TELO_MEDIA_CLASS(name) \
  { CLSID_##name, OLESTR("TeloMedia." #name ".1"), OLESTR("TeloMedia." #name), OLESTR("TeloMedia " #name), \
    &Unaggregated<Create##name> }

}  // namespace

// The table is built on the first call and lives on, so references to its entries stay valid.
const std::array<MediaLibClass, 12>& MediaLibClasses() {
  static const std::array<MediaLibClass, 12> classes{{
      TELO_MEDIA_CLASS(CompressedVideoFrame),
      TELO_MEDIA_CLASS(UncompressedVideoFrame),
      TELO_MEDIA_CLASS(AudioData),
      TELO_MEDIA_CLASS(VideoFormat),
      TELO_MEDIA_CLASS(H263VideoFormat),
      TELO_MEDIA_CLASS(CodecVideoFormat),
      TELO_MEDIA_CLASS(AudioFormat),
      TELO_MEDIA_CLASS(Mp3AudioFormat),
      TELO_MEDIA_CLASS(VideoCodec),
      TELO_MEDIA_CLASS(AudioCodec),
      TELO_MEDIA_CLASS(VideoFrameTransform),
      TELO_MEDIA_CLASS(MediaLibrary),
  }};
  return classes;
}

#undef TELO_MEDIA_CLASS

}  // namespace telo::medialib

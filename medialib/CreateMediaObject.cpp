/*
 * Turns a class id into a new object by searching a fixed table and handing the interface id to
 * the matching create function.
 */
#include "medialib/MediaLib.h"

namespace telo::medialib {

HRESULT CreateMediaObject(REFCLSID clsid, REFIID iid, void** object) noexcept {
  if (!object) return E_POINTER;
  *object = nullptr;
  struct Entry {
    const CLSID* clsid;
    HRESULT (*create)(REFIID, void**) noexcept;
  };
  // A new class needs a row here as well as its create function, else its id ends in
  // CLASS_E_CLASSNOTAVAILABLE with *object null.
  static const Entry kClasses[] = {
      {&CLSID_CompressedVideoFrame, CreateCompressedVideoFrame},
      {&CLSID_UncompressedVideoFrame, CreateUncompressedVideoFrame},
      {&CLSID_AudioData, CreateAudioData},
      {&CLSID_VideoFormat, CreateVideoFormat},
      {&CLSID_H263VideoFormat, CreateH263VideoFormat},
      {&CLSID_CodecVideoFormat, CreateCodecVideoFormat},
      {&CLSID_AudioFormat, CreateAudioFormat},
      {&CLSID_Mp3AudioFormat, CreateMp3AudioFormat},
  };
  for (const Entry& entry : kClasses) {
    if (*entry.clsid == clsid) return entry.create(iid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace telo::medialib

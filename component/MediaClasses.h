// The media library classes a CFLVFile3 makes objects of. Each class object is looked up at
// the first creation of that class by this CFLVFile3 (MediaClass) and held until the
// object lets its media go, so that reading and writing make every frame, sound buffer
// and format without a registry look-up.
#pragma once

#include "TeloMedia.h"
#include "media/MediaClass.h"

namespace telo::component {

struct MediaClasses {
  MediaClass videoCodec{CLSID_VideoCodec};
  MediaClass audioCodec{CLSID_AudioCodec};
  MediaClass videoFormat{CLSID_VideoFormat};
  MediaClass audioFormat{CLSID_AudioFormat};
  MediaClass h263VideoFormat{CLSID_H263VideoFormat};
  MediaClass codecVideoFormat{CLSID_CodecVideoFormat};
  MediaClass mp3AudioFormat{CLSID_Mp3AudioFormat};
  MediaClass compressedVideoFrame{CLSID_CompressedVideoFrame};
  MediaClass audioData{CLSID_AudioData};

  void Release() noexcept {
    for (MediaClass* c : {&videoCodec, &audioCodec, &videoFormat, &audioFormat, &h263VideoFormat, &codecVideoFormat,
                          &mp3AudioFormat, &compressedVideoFrame, &audioData})
      c->Release();
  }
};

}  // namespace telo::component

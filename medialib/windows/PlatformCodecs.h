// Which codings the Windows library serves, codec by codec, and with what: the system's own
// codecs where it has them (Media Foundation's H.264 and AAC transforms, an ACM MP3 driver;
// wave PCM needs none), an honest refusal (MediaError_NoCodec) for the rest: H.263 and
// Screen Video (both "S263" to the component), VP6, HEVC, Flash ADPCM (no ACM driver reads
// it), Nellymoser and Speex, and every encoder (WindowsBackend.h). Whatever the system has is
// asked of it once, at the first question.
#pragma once

#include "platform/win.h"

namespace telo::medialib {

enum class PlatformVideoDecoder { None, MediaFoundationH264 };
enum class PlatformAudioDecoder { None, Pcm, AcmMp3, MediaFoundationAac };

class PlatformCodecs {
 public:
  static PlatformVideoDecoder VideoDecoderFor(LONG fourCC, LONG codecKind);
  static PlatformAudioDecoder AudioDecoderFor(LONG formatTag);

 private:
  struct System {
    bool h264Decoder = false;
    bool aacDecoder = false;
    bool mp3Driver = false;
  };
  static const System& Asked();
};

}  // namespace telo::medialib

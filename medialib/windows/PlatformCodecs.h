// Which codings the Windows library serves, codec by codec, and with what: the system's own
// codecs where it has them (Media Foundation's H.264 and AAC transforms; ACM's MP3, G.711,
// Microsoft ADPCM and IMA ADPCM drivers; wave PCM needs none), an honest refusal
// (MediaError_NoCodec) for the rest: H.263 and Screen Video (both "S263" to the component),
// VP6, HEVC, Flash ADPCM (no ACM driver reads it: tag 2 without Microsoft ADPCM's
// configuration), Nellymoser and Speex. Encoders: Media Foundation's H.264 and AAC encoder
// transforms where the system has them (Windows 8 on; Wine 8 has none), nothing for H.263,
// VP6 or MP3. Whatever the system has is asked of it once, at the first question.
#pragma once

#include "medialib/backend/Backend.h"
#include "medialib/windows/AcmFormat.h"
#include "medialib/windows/MfPlatform.h"

namespace telo::medialib {

enum class PlatformVideoDecoder { None, MediaFoundationH264 };
enum class PlatformAudioDecoder { None, Pcm, Acm, MediaFoundationAac };
enum class PlatformEncoder { None, MediaFoundation };

class PlatformCodecs {
 public:
  static PlatformVideoDecoder VideoDecoderFor(LONG fourCC, LONG codecKind);
  // For a tag alone (IMediaCodecs), tag 2 is Flash ADPCM.
  static PlatformAudioDecoder AudioDecoderFor(const AudioDecoderSettings& settings);
  // The driver's coding when AudioDecoderFor answers Acm.
  static AcmCoding AcmCodingOf(const AudioDecoderSettings& settings) noexcept;
  static PlatformEncoder VideoEncoderFor(LONG fourCC, LONG codecKind);
  static PlatformEncoder AudioEncoderFor(LONG formatTag);
  // Where the encoders above come from.
  static TransformSource H264Encoders();
  static TransformSource AacEncoders();

 private:
  struct System {
    bool h264Decoder = false;
    bool aacDecoder = false;
    bool h264Encoder = false;
    bool aacEncoder = false;
  };
  static const System& Asked();
};

}  // namespace telo::medialib

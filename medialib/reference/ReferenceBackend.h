// The reference backend: a test backend, no codec at all. Its outputs are derived byte for
// byte from its inputs, so that tests of the codec objects and of their callers can check
// exactly what was passed through them, on both platforms.
//   Video decoder: every non-empty compressed frame gives one picture, an echo: colour space
//     0 (no pixel layout), the settings' width and height, one plane holding the FourCC
//     (4 bytes, little-endian), the payload's length (4 bytes, little-endian) and the
//     payload; its stride is the plane's length. An empty frame gives no picture.
//     Legacy FourCCs (and any this backend does not know): the payload is the frame's
//     bytes, and the picture comes out at once; a configuration only restarts the decoder,
//     the end of the stream gives nothing.
//     AVC1 and HVC1 (or FourCC 0 with codec kind 264 or 265): frames before any
//     configuration are refused (MediaError_NotConfigured). The payload is one byte n, the
//     configuration's length capped at 255, its first n bytes, then the frame's bytes, so
//     a picture shows the configuration it was decoded under. Up to D pictures are held
//     back, D = the configuration's first byte % 4 (1 for a real record, version 1): once
//     more than D are held, the one of the earliest presentation time goes out (the first
//     handed in among equal times); the end of the stream lets out the rest in that order.
//   Video encoder: the I420 input's planes copied tightly, Y then U then V, one frame out
//     per frame in; a key frame exactly when the caller forces one.
//     AVC1 (or FourCC 0 with codec kind 264): the same frames, reordered in pairs as
//     B-frames would be: picture 0 comes out at once; picture 2k-1 is held until picture
//     2k arrives, then 2k comes out and 2k-1 after it; the end of the stream lets out a
//     picture still held. The decode delay is one frame. The configuration record is
//     fixed by the picture size: one Baseline sequence parameter set giving that size (odd
//     sizes rounded up to even), one picture parameter set, four-byte NAL lengths.
//   Audio decoder: for every payload byte b one sample frame (channels x bits / 8 bytes),
//     every byte of it b, at the settings' rate and channels; 8 or 16 bits (other bits: 16).
//     Raw AAC (255): refused without an AudioSpecificConfig (MediaError_NotConfigured) or
//     with one that does not parse (E_INVALIDARG); 16 bits at the configuration's rate (the
//     extended rate of explicit SBR, the core rate otherwise) and channels (the settings'
//     when it leaves them to the stream).
//     DataRate: the input header's average bytes per second x 8.
//   Audio encoder: the PCM bytes as given; duration = samples x 1000 / the input's rate.
//     AAC (target tag 255): one ADTS frame for every 1024 sample frames in, its payload the
//     first 16 bytes of those samples; the finishing mode lets out the rest as a last,
//     short frame (its first 16 bytes or fewer). The AudioSpecificConfig is AAC LC at the
//     target's rate and channels (two bytes); a rate without an index of its own is
//     refused (E_INVALIDARG). Duration = sample frames x 1000 / the input's rate.
//   Convert: see ReferenceConverter.h.
#pragma once

#include "medialib/backend/Backend.h"

namespace telo::medialib {

class ReferenceBackend final : public Backend {
 public:
  HRESULT MakeVideoDecoder(const VideoDecoderSettings& settings, std::unique_ptr<VideoDecoder>* out) override;
  HRESULT MakeVideoEncoder(const VideoEncoderSettings& settings, std::unique_ptr<VideoEncoder>* out) override;
  HRESULT MakeAudioDecoder(const AudioDecoderSettings& settings, std::unique_ptr<AudioDecoder>* out) override;
  HRESULT MakeAudioEncoder(const AudioEncoderSettings& settings, std::unique_ptr<AudioEncoder>* out) override;
  HRESULT Convert(const PictureView& input, const ConversionTarget& target, Picture* output) override;
};

}  // namespace telo::medialib

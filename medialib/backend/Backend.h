// What the media library's codec objects ask of a codec backend. The COM objects
// (VideoCodec, AudioCodec, VideoFrameTransform) do the interface work; a backend only turns
// bytes into pictures and samples and back. Two backends exist: FFmpeg's libraries
// (native builds) and the reference backend, deterministic, for tests on both platforms.
// A module links exactly one; it supplies TheBackend(). Colour spaces and codec kinds are
// TeloMedia.h's (medialib/MediaLib.h says what each means).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "TeloMedia.h"
#include "platform/win.h"

namespace telo::medialib {

// A picture in memory owned by someone else.
struct PictureView {
  LONG colorSpace = ColorSpace_None;
  int width = 0;
  int height = 0;
  int planeCount = 0;
  std::array<const uint8_t*, 4> planes{};
  std::array<int, 4> strides{};  // bytes from one row to the next, as stored
};

// A picture with its own bytes: planes at offsets into one block, rows as strides say.
struct Picture {
  LONG colorSpace = ColorSpace_None;
  int width = 0;
  int height = 0;
  int planeCount = 0;
  std::array<size_t, 4> offsets{};
  std::array<int, 4> strides{};
  std::vector<uint8_t> bytes;
};

struct VideoDecoderSettings {
  LONG fourCC = 0;  // "S263", "H263", "FLV1", "VP6F", "VP60".."VP62", "AVC1", "HVC1"
  LONG codecKind = CodecKind_H263;  // decides when fourCC is 0
  int width = 0;    // from the stream's metadata; the decoder may learn better
  int height = 0;
  // AVC1 and HVC1: the decoder configuration record the decoder starts from
  // (AVCDecoderConfigurationRecord, HEVCDecoderConfigurationRecord); empty: none yet. A new
  // record means a new decoder. Other codings have none and ignore it.
  std::vector<uint8_t> configuration{};
};

// One coded frame as a decoder is handed it.
struct CodedFrame {
  const uint8_t* data = nullptr;
  size_t size = 0;
  int64_t token = 0;  // given back with the frame's picture
  bool keyFrame = false;  // decoders that keep key frames' data for the frames after need it
  // Presentation time in ms, for a backend without a bit stream to tell it the order
  // (the reference backend); decoders that reorder by their bit stream ignore it.
  double time = 0.0;
};

// Where a decoder's pictures go, in the order they are presented.
class PictureSink {
 public:
  // The picture of the coded frame that carried `token`; the view lasts for the call only.
  virtual HRESULT Take(const PictureView& picture, int64_t token) = 0;

 protected:
  ~PictureSink() = default;
};

class VideoDecoder {
 public:
  virtual ~VideoDecoder() = default;
  // One coded frame in; every picture it lets out (0, 1 or more, the decoder holding some
  // back as its coding needs) goes to the sink before the call returns. An empty frame
  // gives nothing. A decoder of a coding that needs a configuration, made without one,
  // refuses frames with MediaError_NotConfigured.
  virtual HRESULT Decode(const CodedFrame& frame, PictureSink& sink) = 0;
  // The end of the stream: every picture still held back goes to the sink, in order. The
  // decoder takes a new stream afterwards.
  virtual HRESULT Drain(PictureSink& sink) = 0;
};

// Larger pictures are refused: every plane then fits an int, and a whole picture 1 GiB.
inline constexpr int kMaxPictureDimension = 16384;

struct VideoEncoderSettings {
  int width = 0;
  int height = 0;
  double frameRate = 0.0;
  LONG bitRate = 0;       // bits per second
  int keyFrameInterval = 0;  // frames; 0: the backend's default
  // The coding, as for decoders: "AVC1" (or 0 with CodecKind_H264) H.264, whose frames are
  // NAL units behind four-byte lengths; anything else H.263.
  LONG fourCC = 0;
  LONG codecKind = CodecKind_H263;

  // What any encoder could take: a picture size in range, a rate in (0, 1000] frames a
  // second, a bit rate, no negative key-frame interval.
  bool Plausible() const noexcept {
    return width > 0 && height > 0 && width <= kMaxPictureDimension && height <= kMaxPictureDimension &&
           frameRate > 0.0 && frameRate <= 1000.0 && bitRate > 0 && keyFrameInterval >= 0;
  }
};

struct EncodedFrame {
  std::vector<uint8_t> bytes;
  bool keyFrame = false;
  int64_t token = 0;  // EncodeFrames and Drain: the token of the picture this frame codes
};

// An encoder gives its frames back in one of two ways: at once, one for each picture
// (Encode: H.263), or in decode order and later than their pictures, as B-frames need
// (EncodeFrames and Drain: H.264). Each frame out is then stamped with the token of its
// picture; the i-th frame out is decoded at the presentation time of the i-th picture in
// less the decode delay, as x264 stamps its frames.
class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  // The input is ColorSpace_I420 at the encoder's size. S_OK and *ready true when a frame came out.
  // E_NOTIMPL from an encoder that gives its frames through EncodeFrames.
  virtual HRESULT Encode(const PictureView& /*picture*/, bool /*forceKeyFrame*/, bool* /*ready*/,
                         EncodedFrame* /*frame*/) {
    return E_NOTIMPL;
  }
  // The same input, carrying `token`; every frame it lets out (0, 1 or more) is appended to
  // *out. By default the frame Encode gives, with this picture's token.
  virtual HRESULT EncodeFrames(const PictureView& picture, bool forceKeyFrame, int64_t token,
                               std::vector<EncodedFrame>* out) {
    bool ready = false;
    EncodedFrame frame;
    const HRESULT hr = Encode(picture, forceKeyFrame, &ready, &frame);
    if (FAILED(hr) || !ready) return hr;
    frame.token = token;
    out->push_back(std::move(frame));
    return hr;
  }
  // The end of the stream: every frame still held back is appended to *out. The encoder
  // takes no picture afterwards.
  virtual HRESULT Drain(std::vector<EncodedFrame>* /*out*/) { return S_OK; }
  // Frames by which decode times run ahead of presentation times; 0 without reordering.
  virtual int DecodeDelay() const noexcept { return 0; }
  // The decoder configuration record of the stream (AVCDecoderConfigurationRecord for
  // H.264), known from creation; empty for codings without one.
  virtual std::vector<uint8_t> Configuration() const { return {}; }
};

// Wave format tags the decoder is handed: 1 PCM, 2 ADPCM (Flash ADPCM, or Microsoft ADPCM
// with a configuration), 6 G.711 A-law, 7 G.711 mu-law, 17 IMA ADPCM, 85 MP3, 255 raw AAC,
// and FLV's Nellymoser and Speex (media/WaveFormatTag.h).
struct AudioDecoderSettings {
  LONG formatTag = 0;
  LONG sampleRate = 0;
  LONG channels = 0;
  LONG bitsPerSample = 0;
  LONG averageBytesPerSecond = 0;  // the input header's; 0 when unknown
  // Raw AAC: the AudioSpecificConfig, without which it is refused (MediaError_NotConfigured);
  // its rate and channels prevail over the fields above. Tag 2: the ADPCMWAVEFORMAT
  // extension (wSamplesPerBlock, wNumCoef, the pairs) of a Microsoft ADPCM header
  // (IsMicrosoftAdpcm, medialib/WaveFormat.h); empty for Flash ADPCM. Tag 17: the header's
  // extension (wSamplesPerBlock), possibly empty. Empty for the other tags.
  std::vector<uint8_t> configuration{};
  LONG blockAlign = 0;  // the input header's nBlockAlign: the ADPCM codings' block size
};

struct PcmChunk {
  std::vector<uint8_t> bytes;  // interleaved samples
  LONG sampleRate = 0;
  LONG channels = 0;
  LONG bitsPerSample = 0;      // 8 (unsigned) or 16 (signed, little-endian)
};

class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;
  // One tag's payload in; the samples it completes out (possibly none).
  virtual HRESULT Decode(const uint8_t* data, size_t size, PcmChunk* pcm) = 0;
  // Bits per second of the compressed stream, as far as the decoder has seen it.
  virtual LONG DataRate() const = 0;
};

struct AudioEncoderSettings {
  LONG sampleRate = 0;
  LONG channels = 0;
  LONG bitRate = 0;  // bits per second
  std::array<bool, 6> mp3Flags{};  // Mp3Flag1 at index 0; meanings in MediaLib.h
  LONG formatTag = 85;  // the coding: 255 AAC (LC), anything else MP3
};

struct EncodedAudio {
  std::vector<uint8_t> bytes;  // whole MP3 frames; AAC: whole frames, each behind its ADTS header
  double durationMs = 0.0;     // playing time of those frames
};

class AudioEncoder {
 public:
  virtual ~AudioEncoder() = default;
  // Interleaved PCM in (16-bit signed or 8-bit unsigned); whole frames out (possibly none).
  virtual HRESULT Encode(const uint8_t* pcm, size_t size, LONG sampleRate, LONG channels, LONG bitsPerSample,
                         EncodedAudio* out) = 0;
  // Ends the stream: every frame still held back comes out, the last one possibly short.
  // The encoder takes no more input afterwards.
  virtual HRESULT Finish(EncodedAudio* out) = 0;
  // AAC: the AudioSpecificConfig of the stream, known from creation; empty for MP3.
  virtual std::vector<uint8_t> Configuration() const { return {}; }
  // Sample frames the encoder puts before the first one it was given, known from creation.
  virtual int64_t Priming() const { return 0; }
};

struct ConversionTarget {
  LONG colorSpace = ColorSpace_None;
  int width = 0;   // 0: the input's
  int height = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // E_NOTIMPL or another failure when the backend cannot do what the settings ask.
  virtual HRESULT MakeVideoDecoder(const VideoDecoderSettings& settings, std::unique_ptr<VideoDecoder>* out) = 0;
  virtual HRESULT MakeVideoEncoder(const VideoEncoderSettings& settings, std::unique_ptr<VideoEncoder>* out) = 0;
  virtual HRESULT MakeAudioDecoder(const AudioDecoderSettings& settings, std::unique_ptr<AudioDecoder>* out) = 0;
  virtual HRESULT MakeAudioEncoder(const AudioEncoderSettings& settings, std::unique_ptr<AudioEncoder>* out) = 0;
  virtual HRESULT Convert(const PictureView& input, const ConversionTarget& target, Picture* output) = 0;
};

// The backend this module was linked with; lives as long as the module.
Backend& TheBackend();

}  // namespace telo::medialib

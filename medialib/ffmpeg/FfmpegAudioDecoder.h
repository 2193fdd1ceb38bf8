// FLV sound through libavcodec: MP3 (85), Flash ADPCM (2), PCM (1, 8 or 16 bits), raw AAC
// (255; its AudioSpecificConfig as the decoder's extradata, one raw frame a payload),
// A-law (6), mu-law (7), Nellymoser and Speex.
//
// MP3 payloads go through FFmpeg's MPEG audio parser first, as ffmpeg's FLV reader does, so
// frames that span tags are put together again; a frame comes out once its last byte is in.
// Output is interleaved: 8-bit PCM stays unsigned 8-bit, everything else becomes signed
// 16-bit, converted as `ffmpeg -c:a pcm_s16le` converts (AAC's planar floats too, without
// dither), at the decoder's own rate and channels (HE-AAC: the SBR rate). No sample is
// dropped or added at the start: the first chunk begins with the decoder's first sample, as
// ffmpeg's own decode of the file does.
//
// DataRate: for MP3 the average of the bit rates the frame headers carry; for the others the
// payload bits per second of sound decoded so far (for PCM: rate x channels x bits).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "medialib/backend/Backend.h"
#include "medialib/ffmpeg/AvOwners.h"
#include "medialib/ffmpeg/SampleConverter.h"

namespace telo::medialib {

class FfmpegAudioDecoder final : public AudioDecoder {
 public:
  // Throws HResultError; the backend turns it into its HRESULT (MakeCodec).
  explicit FfmpegAudioDecoder(const AudioDecoderSettings& settings);

  // libavcodec's decoder of a wave format tag (PCM by its bits), AV_CODEC_ID_NONE for none.
  static AVCodecID CodecFor(LONG formatTag, LONG bitsPerSample) noexcept;

  HRESULT Decode(const uint8_t* data, size_t size, PcmChunk* pcm) override;
  LONG DataRate() const override;

 private:
  void Parse(const uint8_t* data, size_t size, PcmChunk* pcm);
  void DecodePacket(const uint8_t* data, size_t size, PcmChunk* pcm);
  void Append(const AVFrame& frame, PcmChunk* pcm);

  av::CodecContextPtr m_context;
  av::CodecContextPtr m_parserContext;  // the parser's own view of the stream, as in libavformat
  av::ParserPtr m_parser;               // MP3 only
  av::PacketPtr m_packet;
  av::FramePtr m_frame;
  SampleConverter m_toS16;
  std::vector<uint8_t> m_input;  // a payload with the padding the parser may read into
  bool m_keepU8 = false;
  int64_t m_payloadBytes = 0;
  int64_t m_samplesOut = 0;  // per channel
};

}  // namespace telo::medialib

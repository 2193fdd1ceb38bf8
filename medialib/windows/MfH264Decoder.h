// H.264 through Media Foundation's decoder transform (Windows 7 on; under Wine, winegstreamer
// over GStreamer's libav plugin): coded frames from FLV's length-prefixed NAL units, made
// from the configuration record, pictures in presentation order as tight I420.
//   Draining: MFT_MESSAGE_COMMAND_DRAIN lets out what the decoder holds on Windows. Wine 8's
//   decoder answers it S_OK but lets out nothing, keeping back as many pictures as
//   GStreamer's frame threads and reordering hold (16 on a 15-core machine); each further
//   coded frame pushes one out. So pictures still owed after the drain are pushed out by
//   feeding the stream's last key frame again, up to kMaxFillerFrames times; those
//   pictures are dropped, and a new transform takes the next stream (Wine's flush lets the
//   fillers' pictures out into it).
#pragma once

#include <optional>
#include <vector>

#include "medialib/backend/Backend.h"
#include "medialib/windows/AvcAnnexB.h"
#include "medialib/windows/MfTransformPump.h"
#include "medialib/windows/MfVideoOutput.h"
#include "medialib/windows/PendingTokens.h"

namespace telo::medialib {

class MfH264Decoder final : public VideoDecoder {
 public:
  static constexpr int kMaxFillerFrames = 64;

  // Without a configuration record it refuses frames (MediaError_NotConfigured). Throws
  // HResultError when the record does not parse or the system has no decoder.
  explicit MfH264Decoder(const VideoDecoderSettings& settings,
                         std::vector<GUID> outputs = {MFVideoFormat_I420, MFVideoFormat_IYUV, MFVideoFormat_NV12});

  HRESULT Decode(const CodedFrame& frame, PictureSink& sink) override;
  HRESULT Drain(PictureSink& sink) override;

 private:
  // A new transform with its types set, for a new stream.
  void Start();
  void Feed(const std::vector<uint8_t>& bytes, LONGLONG time, PictureSink& sink);
  void Deliver(IMFSample* sample, PictureSink& sink);
  void PushOutOwedPictures(PictureSink& sink);

  std::optional<AvcAnnexB> m_stream;
  std::optional<MfVideoOutput> m_output;
  std::optional<MfTransformPump> m_pump;
  PendingTokens m_pending;
  std::vector<uint8_t> m_lastKeyFrame;  // with its parameter sets
  bool m_startsStream = true;           // the next frame carries the parameter sets
  HRESULT m_sinkFailure = S_OK;
};

}  // namespace telo::medialib

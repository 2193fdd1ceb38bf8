// H.264 through a Media Foundation encoder transform (Microsoft's, Windows 8 on; Wine 8 has
// none, and the backend refuses before one would be made). As the FFmpeg backend's encoder
// does: the settings' average bit rate (MF_MT_AVG_BITRATE) and key-frame interval
// (CODECAPI_AVEncMPVGOPSize), High profile where the transform takes it (else Main, then
// Baseline), progressive pictures; the parameter sets the transform puts in its output
// type's MF_MT_MPEG_SEQUENCE_HEADER go into the configuration record at creation and are
// left out of the frames, which come out as NAL units behind four-byte lengths (access unit
// delimiters dropped too). Forced key frames through CODECAPI_AVEncVideoForceKeyFrame, where
// the transform takes it; a frame is a key frame where the transform marks it a clean point
// or it holds an IDR slice.
//   No B-frames are asked for (CODECAPI_AVEncMPVDefaultBPictureCount 0), so the frames come
//   out in their pictures' order and DecodeDelay is 0; a transform that reorders all the
//   same fails with E_UNEXPECTED rather than give the file wrong composition times.
//   Input: I420 (IYUV), else NV12, whichever the transform takes first, at the settings'
//   size, which must be even (HResultError E_INVALIDARG otherwise).
#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "medialib/backend/Backend.h"
#include "medialib/windows/MfPlatform.h"
#include "medialib/windows/MfTransformPump.h"

namespace telo::medialib {

class MfAvcEncoder final : public VideoEncoder {
 public:
  // The transform comes from `source`; its failures and the transform's are raised as
  // HResultError (E_FAIL for a transform that gives no sequence header).
  MfAvcEncoder(const VideoEncoderSettings& settings, const TransformSource& source);

  HRESULT EncodeFrames(const PictureView& picture, bool forceKeyFrame, int64_t token,
                       std::vector<EncodedFrame>* out) override;
  HRESULT Drain(std::vector<EncodedFrame>* out) override;
  int DecodeDelay() const noexcept override { return 0; }
  std::vector<uint8_t> Configuration() const override { return m_configuration; }

 private:
  void SetTypes(IMFTransform* transform, const VideoEncoderSettings& settings);
  void SetInputType(IMFTransform* transform, const VideoEncoderSettings& settings);
  ComPtr<IMFSample> SampleOf(const PictureView& picture, LONGLONG time, LONGLONG duration) const;
  void Take(IMFSample* sample, std::vector<EncodedFrame>* out);
  LONGLONG TimeOf(int64_t frame) const noexcept;

  int m_width = 0;
  int m_height = 0;
  double m_frameRate = 0.0;
  bool m_nv12 = false;
  ComPtr<ICodecAPI> m_codecApi;  // null for a transform without one
  ComPtr<IMFMediaType> m_outputType;
  std::optional<MfTransformPump> m_pump;
  std::vector<uint8_t> m_configuration;
  std::deque<std::pair<LONGLONG, int64_t>> m_waiting;  // time and token of each picture in
  int64_t m_nextFrame = 0;
  bool m_drained = false;
};

}  // namespace telo::medialib

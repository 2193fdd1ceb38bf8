/*
 * Readies the media set's codec to decode with the file's video values. The helper raises on any
 * failed call, and Start turns that into an error code, since it is noexcept and an escaping
 * exception would end the process.
 */
#include "component/VideoDecoderSetup.h"

#include "component/FourCC.h"

namespace telo::component {

namespace {

// A FourCC matched by none of the tests is taken as H.263, so nothing is refused here.
LONG CodecKindOf(DWORD fourCC) noexcept {
  if (IsVp6(fourCC)) return CodecKind_Vp6;
  if (fourCC == kFourCCAVC1) return CodecKind_H264;
  if (fourCC == kFourCCHVC1) return CodecKind_Hevc;
  return CodecKind_H263;
}

void Configure(IVideoCodec& codec, IVideoFormat& format, const VideoValues& video) {
  ThrowIfFailed(format.put_FourCC(static_cast<LONG>(video.fourCC)));
  ThrowIfFailed(format.put_Width(video.width));
  ThrowIfFailed(format.put_Height(video.height));
  ThrowIfFailed(format.put_FrameRate(video.frameRate));
  ThrowIfFailed(format.put_AltWidth(video.width));
  ThrowIfFailed(format.put_AltHeight(video.height));
  ThrowIfFailed(format.put_BitRate(video.bitRate));
  ThrowIfFailed(codec.put_Format(&format));
}

}  // namespace

ComponentError VideoDecoderSetup::Start(MediaSet& media, const VideoValues& video) noexcept {
  // Released first, so that a return before the codec hands over its format leaves no old one in
  // the set.
  media.videoFormat.reset();
  IVideoCodec* codec = media.videoCodec.get();
  if (!codec) return ComponentError::VideoFormatUnsupported;
  LONG state = 0;
  if (SUCCEEDED(codec->get_State(&state))) {
    if (state == VideoCodecState_Decoding) codec->StopDecoding();
    if (state == VideoCodecState_Encoding) codec->StopEncoding();
  }
  codec->put_CodecKind(CodecKindOf(video.fourCC));
  ComPtr<IUnknown> format;
  if (codec->get_Format(format.put()) != S_OK || !format || format.QueryTo(media.videoFormat) != S_OK ||
      !media.videoFormat)
    return ComponentError::VideoCodecNotInstalled;
  try {
    Configure(*codec, *media.videoFormat.get(), video);
  } catch (...) {
    return ComponentError::VideoFormatUnsupported;
  }
  // Only S_OK counts as started; another success code, such as S_FALSE, is reported as a failure.
  return codec->StartDecoding() == S_OK ? ComponentError::None : ComponentError::VideoFormatUnsupported;
}

}  // namespace telo::component

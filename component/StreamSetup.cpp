/*
 * Moves stream values between the reset state, the setup kept for a next file and the host's
 * format objects. The two Take methods store each value as soon as it is read, so a getter that
 * fails midway throws with the earlier values already replaced.
 */
#include "component/StreamSetup.h"

#include "component/FlvSampleRate.h"
#include "media/WaveFormatTag.h"
#include "platform/HResult.h"

namespace telo::component {

void StreamSetup::Reset() noexcept {
  // Saved first, since the assignment below overwrites the whole struct, track counts included.
  const DWORD fourCC = video.fourCC;
  *this = StreamSetup{};
  video.fourCC = fourCC;
}

StreamSetup StreamSetup::ForNextFile() const noexcept {
  StreamSetup next;
  next.videoTracksCount = videoTracksCount;
  next.audioTracksCount = audioTracksCount;
  next.video = video;
  // Copied field by field: channelMask is left out, so next holds its default of 3.
  next.audio.formatTag = audio.formatTag;
  next.audio.sampleRate = audio.sampleRate;
  next.audio.channels = audio.channels;
  next.audio.bitsPerSample = audio.bitsPerSample;
  next.audio.bitRate = audio.bitRate;
  return next;
}

void StreamSetup::TakeVideoFormat(IVideoFormat& format) {
  ThrowIfFailed(format.get_FrameRate(&video.frameRate));
  LONG number = 0;
  ThrowIfFailed(format.get_Width(&number));
  video.width = number;
  ThrowIfFailed(format.get_Height(&number));
  video.height = number;
  ThrowIfFailed(format.get_BitRate(&number));
  video.bitRate = number;
  ThrowIfFailed(format.get_FourCC(&number));
  video.fourCC = static_cast<DWORD>(number);
}

void StreamSetup::TakeAudioFormat(IAudioFormat& format, int32_t formatTag) {
  audio.formatTag = formatTag;
  LONG number = 0;
  ThrowIfFailed(format.get_BitsPerSample(&number));
  audio.bitsPerSample = number;
  ThrowIfFailed(format.get_BitRate(&number));
  audio.bitRate = number;
  ThrowIfFailed(format.get_Channels(&number));
  audio.channels = number;
  LONG rate = 0;
  ThrowIfFailed(format.get_SampleRate(&rate));
  const LONG snapped =
      formatTag == Code(WaveFormatTag::RawAac) ? FlvSampleRate::SnapAac(rate) : FlvSampleRate::Snap(rate);
  // Written back only when snapping changed it, then read again, so the setup holds the rate the
  // format object itself reports.
  if (snapped != rate) ThrowIfFailed(format.put_SampleRate(snapped));
  ThrowIfFailed(format.get_SampleRate(&rate));
  audio.sampleRate = rate;
}

}  // namespace telo::component

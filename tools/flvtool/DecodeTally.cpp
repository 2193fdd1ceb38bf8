#include "tools/flvtool/DecodeTally.h"

#include <algorithm>
#include <cmath>

#include "tools/flvtool/ComResult.h"

namespace telo::flvtool {
namespace {

double Covered(double doneMs, double fromMs, double endMs) {
  return std::clamp(doneMs, fromMs, std::max(fromMs, endMs)) - fromMs;
}

}  // namespace

DecodeTally DecodeTally::For(const FlvComponent& component, double fromMs, double toMs) {
  DecodeTally tally;
  tally.fromMs = fromMs;
  tally.hasVideo = component.VideoTracks() > 0;
  tally.hasAudio = component.AudioTracks() > 0;
  if (tally.hasVideo) {
    tally.videoEndMs = std::min(toMs, component.VideoDuration());
    double frameRate = 0.0;
    if (const ComPtr<IVideoFormat> format = component.VideoFormat())
      CheckComCall(format->get_FrameRate(&frameRate), "IVideoFormat::get_FrameRate");
    if (frameRate > 0 && tally.videoEndMs > fromMs)
      tally.expectedPictures = std::llround(frameRate * (tally.videoEndMs - fromMs) / 1000.0);
  }
  if (tally.hasAudio) tally.soundEndMsWanted = std::min(toMs, component.AudioDuration());
  return tally;
}

double DecodeTally::Fraction(double videoMs, double soundMs) const {
  const double videoSpan = hasVideo ? Covered(videoEndMs, fromMs, videoEndMs) : 0.0;
  const double soundSpan = hasAudio ? Covered(soundEndMsWanted, fromMs, soundEndMsWanted) : 0.0;
  if (videoSpan + soundSpan <= 0) return 0.0;
  const double done = (hasVideo ? Covered(videoMs, fromMs, videoEndMs) : 0.0) +
                      (hasAudio ? Covered(soundMs, fromMs, soundEndMsWanted) : 0.0);
  return done / (videoSpan + soundSpan);
}

std::vector<std::string> DecodeTally::Problems() const {
  std::vector<std::string> problems;
  const int attempted = pictures + undecodable;
  if (hasVideo && videoEndMs > fromMs && pictures == 0) {
    problems.push_back("the video stream delivered no picture" +
                       (undecodable > 0 ? " (" + std::to_string(undecodable) + " of " + std::to_string(attempted) +
                                              " pictures could not be decoded)"
                                        : std::string()));
  } else if (undecodable > 0) {
    problems.push_back(std::to_string(undecodable) + " of " + std::to_string(attempted) +
                       " pictures could not be decoded");
  }
  if (hasAudio && soundEndMsWanted > fromMs && pcmBytes == 0) problems.push_back("the sound stream delivered no sound");
  return problems;
}

}  // namespace telo::flvtool

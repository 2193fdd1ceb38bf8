/*
 * Sorts a fixture's FLV video payloads into one AVC configuration record and the coded frames,
 * keeping frames[i] and times[i] paired.
 */
#include "medialib_windows/AvcStream.h"

#include "medialib_ffmpeg/FlvPayloads.h"
#include "support/TempFile.h"

namespace telo::test {

// FLV's AVC bodies: packet type, composition time (SI24), data.
AvcStream AvcStreamOf(const std::string& name) {
  const FlvPayloads tags = ReadPayloads(FixturePath(name + ".flv"));
  AvcStream stream;
  for (size_t i = 0; i < tags.video.size(); ++i) {
    const std::vector<uint8_t>& p = tags.video[i];
    if (p.size() < 4) continue;
    if (p[0] == 0 && stream.configuration.empty()) stream.configuration.assign(p.begin() + 4, p.end());
    if (p[0] != 1) continue;
    int32_t composition = p[1] << 16 | p[2] << 8 | p[3];
    // Sign-extends the 24 bits: 0xFFFFD8 is 16777176, less 16777216 gives -40 ms, a picture shown
    // before its tag's timestamp.
    if (composition & 0x800000) composition -= 0x1000000;
    stream.frames.emplace_back(p.begin() + 4, p.end());
    stream.times.push_back(static_cast<double>(tags.videoTimestamps[i]) + composition);
  }
  return stream;
}

}  // namespace telo::test

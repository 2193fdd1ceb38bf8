/*
 * Walks an FLV file's tags and sorts copies of their media payloads into video and audio lists, in
 * file order.
 */
#include "medialib_ffmpeg/FlvPayloads.h"

#include "format/CFLV_AudioData.h"
#include "format/CFLV_VideoData.h"
#include "support/TagWalk.h"
#include "support/TempFile.h"

namespace telo::test {

FlvPayloads ReadPayloads(const std::string& path) {
  FlvPayloads payloads;
  WalkTags(Wide(path), [&](CFLV_TemplateData& tag) {
    const auto* body = dynamic_cast<const CFLV_MediaData*>(tag.GetBody());
    // A tag whose body is not media data has no payload to collect.
    if (!body) return;
    std::vector<uint8_t> bytes(body->Payload(), body->Payload() + body->PayloadLength());
    // Type 9 is FLV's video tag; the other media bodies go to audio.
    if (tag.GetType() == 9) payloads.videoTimestamps.push_back(tag.Timestamp);
    (tag.GetType() == 9 ? payloads.video : payloads.audio).push_back(std::move(bytes));
  });
  return payloads;
}

}  // namespace telo::test

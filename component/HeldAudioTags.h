// The sound's tags of a file whose video comes from an encoder that looks ahead (H.264):
// its frames come out seconds after the sound of the same time, and players and servers
// read a file in tag order, so each audio tag is kept back until the video has written up
// to its time. What is kept is bounded: past kMaxBytes the oldest tags go out anyway.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "format/CFlashObject.h"
#include "format/CFlashOutputStream.h"

namespace telo::component {

class HeldAudioTags {
 public:
  static constexpr size_t kMaxBytes = size_t{4} << 20;

  explicit HeldAudioTags(CFlashOutputStream& file) noexcept : m_file(file) {}
  HeldAudioTags(const HeldAudioTags&) = delete;
  HeldAudioTags& operator=(const HeldAudioTags&) = delete;

  // From now on tags wait for the video; until then they are written as they come.
  void FollowVideo() noexcept { m_following = true; }
  // One audio tag at `ms`, written now or kept; false when a write failed.
  bool Add(std::unique_ptr<CFlashObject> body, double ms);
  // The video is about to write a tag at `ms`: every kept tag up to it goes out first.
  // At infinity everything kept goes out, and later tags are written as they come.
  bool VideoReaches(double ms);

 private:
  struct Held {
    uint32_t timestamp;
    std::vector<uint8_t> bytes;  // the tag and its previous-tag size
  };
  bool WriteFront();

  CFlashOutputStream& m_file;
  std::deque<Held> m_held;
  size_t m_heldBytes = 0;
  bool m_following = false;
  bool m_videoSeen = false;
  uint32_t m_videoTimestamp = 0;  // of the last video tag, once m_videoSeen
};

}  // namespace telo::component

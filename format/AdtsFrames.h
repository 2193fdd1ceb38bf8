// AAC frames in ADTS framing, as an encoder may hand them out: each frame with its own
// header, which gives the frame's length and the stream's profile, rate and channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace telo::flv {

struct AdtsFrame {
  const uint8_t* data = nullptr;  // the raw frame, without its ADTS header
  size_t size = 0;
};

struct AdtsStream {
  std::vector<AdtsFrame> frames;
  // The AudioSpecificConfig the first header describes (object type, rate index and
  // channels in two bytes); empty without a frame.
  std::vector<uint8_t> configuration;
};

// The frames of `size` bytes of ADTS; false when a header is broken or a frame runs past
// the end (the frames before it are kept).
bool SplitAdts(const uint8_t* bytes, size_t size, AdtsStream& stream);

// Appends one raw frame behind a seven-byte header (no CRC) for the stream an
// AudioSpecificConfig describes; false, appending nothing, when ADTS cannot say what the
// configuration does (an object type above 4, an explicit rate) or the frame is longer
// than a header can give.
bool AppendAdtsFrame(const std::vector<uint8_t>& configuration, const uint8_t* frame, size_t size,
                     std::vector<uint8_t>& out);

}  // namespace telo::flv

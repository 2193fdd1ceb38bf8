// What an AVCDecoderConfigurationRecord says about the stream: its NAL length size and, from
// its first sequence parameter set, the picture size with the cropping applied.
#pragma once

#include <cstddef>
#include <cstdint>

namespace telo::flv {

struct AvcConfiguration {
  uint8_t profile = 0;
  uint8_t level = 0;
  int nalLengthSize = 4;  // bytes before each NAL unit of a coded frame
  int width = 0;          // 0 when no parameter set tells
  int height = 0;
};

// False for a record too short for its fixed fields or of another version; a record whose
// parameter set does not parse still gives its fixed fields, with no size.
bool ParseAvcConfiguration(const uint8_t* record, size_t size, AvcConfiguration& configuration);

// The cropped picture size a sequence parameter set NAL unit (header byte included) gives;
// false when it does not parse.
bool ParseAvcSequenceSize(const uint8_t* nal, size_t size, int& width, int& height);

}  // namespace telo::flv

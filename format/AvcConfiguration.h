// What an AVCDecoderConfigurationRecord says about the stream: its NAL length size and, from
// its first sequence parameter set, the picture size with the cropping applied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "format/NalUnits.h"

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

// The record of one sequence and one picture parameter set, four-byte NAL lengths, as
// ffmpeg's muxers write it: High profiles (100 and the others whose parameter sets carry
// chroma fields) with the chroma format and bit depths the sequence set gives. Empty when
// the sequence set is too short for its profile and level.
std::vector<uint8_t> MakeAvcConfiguration(const NalUnit& sequenceSet, const NalUnit& pictureSet);

// The cropped picture size a sequence parameter set NAL unit (header byte included) gives;
// false when it does not parse.
bool ParseAvcSequenceSize(const uint8_t* nal, size_t size, int& width, int& height);

}  // namespace telo::flv

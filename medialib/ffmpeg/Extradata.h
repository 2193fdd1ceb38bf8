// A codec configuration (H.264 or HEVC decoder configuration record, AudioSpecificConfig)
// handed to libavcodec as a decoder's extradata.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "medialib/ffmpeg/AvOwners.h"
#include "medialib/ffmpeg/AvResult.h"

namespace telo::medialib::av {

// A block of the context's own, with the zero padding libavcodec's readers may run into;
// avcodec_free_context frees it.
inline void SetExtradata(AVCodecContext& context, const std::vector<uint8_t>& configuration) {
  if (configuration.size() > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) ThrowHResult(E_INVALIDARG);
  context.extradata = static_cast<uint8_t*>(Allocated(av_mallocz(configuration.size() + AV_INPUT_BUFFER_PADDING_SIZE)));
  if (!configuration.empty()) std::memcpy(context.extradata, configuration.data(), configuration.size());
  context.extradata_size = static_cast<int>(configuration.size());
}

}  // namespace telo::medialib::av

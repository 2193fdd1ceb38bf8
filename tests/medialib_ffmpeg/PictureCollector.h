// What a backend decoder hands out, kept: each picture copied to tight I420 planes (as
// ffmpeg's rawvideo output lays them out) with the token it came back with.
#pragma once

#include <cstdint>
#include <vector>

#include "medialib/backend/Backend.h"

namespace telo::test {

struct CollectedPicture {
  int64_t token = 0;
  medialib::Picture picture;  // strides: the width, then half of it rounded up
};

class PictureCollector final : public medialib::PictureSink {
 public:
  HRESULT Take(const medialib::PictureView& picture, int64_t token) override;

  std::vector<CollectedPicture> pictures;
};

// One frame through the decoder with the token 0; the pictures it let out.
HRESULT DecodeOne(medialib::VideoDecoder& decoder, const uint8_t* data, size_t size, PictureCollector* out);

}  // namespace telo::test

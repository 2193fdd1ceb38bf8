// The media library's codec objects over the FFmpeg backend, made in this process as the
// module's class objects make them, and the frames and sound buffers the tests hand them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TeloMedia.h"
#include "medialib/FramePictures.h"
#include "platform/Resources.h"
#include "support/ffmpeg/FrameMd5.h"

namespace telo::test {

using Bytes = std::vector<uint8_t>;

// A decoding video codec for the FourCC and codec kind.
ComPtr<IVideoCodec> DecodingVideoCodec(LONG fourCC, LONG codecKind);
ComPtr<IUnknown> CompressedFrame(const Bytes& bytes, LONG fourCC, const medialib::FrameTiming& timing = {});
ComPtr<IUnknown> SoundBuffer(const Bytes& contents);

// A picture the codec handed out: the MD5 of its planes (as ffmpeg's framemd5 writes it),
// its size and timing.
struct DeliveredPicture {
  std::string md5;
  LONG width = 0;
  LONG height = 0;
  medialib::FrameTiming timing;
};

// Every frame PopFrame has, in order.
std::vector<DeliveredPicture> PopAll(IVideoCodec& codec);

// The buffer up to its data size.
Bytes BytesOf(IUnknown* data);

}  // namespace telo::test

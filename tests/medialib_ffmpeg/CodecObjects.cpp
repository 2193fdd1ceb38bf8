/*
 * Makes the codec, the coded frames and the sound buffers for the tests, and turns popped frames
 * into values they can compare. Failures are recorded with EXPECT, because gtest's ASSERT works
 * only in functions returning void, so execution goes on and the makers return null when an object
 * is missing. A codec comes back already decoding; coded frames are pushed into it, and PopAll
 * then empties it.
 */
#include "medialib_ffmpeg/CodecObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "medialib/MediaLib.h"
#include "medialib/MediaObject.h"
#include "support/ffmpeg/FrameMd5.h"

namespace telo::test {

ComPtr<IVideoCodec> DecodingVideoCodec(LONG fourCC, LONG codecKind) {
  ComPtr<IVideoCodec> codec;
  EXPECT_EQ(medialib::CreateVideoCodec(IID_IVideoCodec, codec.put_void()), S_OK);
  if (!codec) return codec;
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(codec->get_Format(unknown.put()), S_OK);
  ComPtr<IVideoFormat> format;
  EXPECT_EQ(unknown.QueryTo(format), S_OK);
  if (!format) return nullptr;
  // The FourCC and the codec kind are both set before StartDecoding.
  EXPECT_EQ(format->put_FourCC(fourCC), S_OK);
  EXPECT_EQ(codec->put_CodecKind(codecKind), S_OK);
  EXPECT_EQ(codec->StartDecoding(), S_OK);
  return codec;
}

namespace {

void Fill(IMediaData& data, const Bytes& bytes) {
  EXPECT_EQ(data.AllocateBuffer(static_cast<LONG>(bytes.size())), S_OK);
  BYTE* buffer = nullptr;
  EXPECT_EQ(data.get_Buffer(&buffer), S_OK);
  // An empty vector may have a null data(), which memcpy must not get even for zero bytes;
  // end-of-stream frames come here empty.
  if (buffer && !bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
}

}  // namespace

ComPtr<IUnknown> CompressedFrame(const Bytes& bytes, LONG fourCC, const medialib::FrameTiming& timing) {
  ComPtr<ICompressedVideoFrame> frame;
  EXPECT_EQ(medialib::CreateCompressedVideoFrame(IID_ICompressedVideoFrame, frame.put_void()), S_OK);
  if (!frame) return nullptr;
  Fill(*frame.get(), bytes);
  EXPECT_EQ(frame->put_FourCC(fourCC), S_OK);
  EXPECT_EQ(medialib::ApplyTiming(timing, frame.get()), S_OK);
  return ComPtr<IUnknown>(frame.get());
}

ComPtr<IUnknown> SoundBuffer(const Bytes& contents) {
  ComPtr<IMediaData> data;
  EXPECT_EQ(medialib::CreateAudioData(IID_IMediaData, data.put_void()), S_OK);
  if (!data) return nullptr;
  Fill(*data.get(), contents);
  return ComPtr<IUnknown>(data.get());
}

std::vector<DeliveredPicture> PopAll(IVideoCodec& codec) {
  std::vector<DeliveredPicture> pictures;
  for (;;) {
    ComPtr<IUnknown> frame;
    // Any result but S_OK ends the loop, other success codes such as S_FALSE included.
    if (codec.PopFrame(frame.put()) != S_OK || !frame) break;
    medialib::ObjectState state;
    EXPECT_EQ(medialib::GetObjectState(frame.get(), &state), S_OK);
    ComPtr<IMediaData> data;
    EXPECT_EQ(frame.QueryTo(data), S_OK);
    // A frame without an uncompressed picture is dropped and stops the popping.
    if (!state.uncompressed || !data) break;
    DeliveredPicture picture;
    const Bytes bytes = BytesOf(frame.get());
    picture.md5 = Md5Hex(bytes.data(), bytes.size());
    picture.width = state.uncompressed->width;
    picture.height = state.uncompressed->height;
    EXPECT_EQ(medialib::ReadTiming(data.get(), &picture.timing), S_OK);
    pictures.push_back(picture);
  }
  return pictures;
}

Bytes BytesOf(IUnknown* object) {
  medialib::DataBuffer buffer;
  EXPECT_EQ(medialib::ReadDataBuffer(object, &buffer), S_OK);
  // A copy, so it outlives the object's buffer.
  return Bytes(buffer.bytes, buffer.bytes + buffer.size);
}

}  // namespace telo::test

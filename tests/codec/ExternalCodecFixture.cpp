/*
 * Takes a codec object from creation to a leak check around each test, and builds the media
 * objects and comparisons the tests need in between. SetUp creates the codec and picks up the
 * recording transform made along the way; formats, pictures and frames made here then go into it
 * through UseFormat, Encode and Decode. Helpers that return a value check with EXPECT, so they
 * carry on after a failure and may return null. TearDown lets go of the codec, the transform and
 * the installed codecs before it counts live objects, so references kept elsewhere fail the test.
 */
#include "ExternalCodecFixture.h"

#include <cstring>

#include "codec/CTeloExternalCodec.h"
#include "medialib/MediaLib.h"
#include "platform/Text.h"
#include "server/Module.h"

namespace telo::test {
namespace {

// ASSERT needs a void function, so a failed creation is recorded by EXPECT and comes back as a
// null pointer, which callers test before using it.
template <typename I>
ComPtr<I> MakeLibraryObject(REFCLSID clsid, REFIID iid) {
  ComPtr<I> object;
  EXPECT_EQ(medialib::CreateMediaObject(clsid, iid, object.put_void()), S_OK);
  return object;
}

}  // namespace

// The struct is a copy, but its `codec` member points at the object's own fields: Format writes
// the key frame interval through it. Use it only while the object is alive.
medialib::ObjectState LibraryStateOf(IUnknown* object) {
  ComPtr<medialib::IMediaObjectState> state;
  medialib::ObjectState fields;
  EXPECT_EQ(object->QueryInterface(medialib::IID_IMediaObjectState, state.put_void()), S_OK);
  if (state) state->GetState(&fields);
  return fields;
}

void ExternalCodecTest::SetUp() {
  ASSERT_TRUE(m_progId.Written());
  NewCodec();
  // The ASSERT inside NewCodec leaves only NewCodec. This check also stops SetUp after a failed
  // creation, because the transform is null then.
  ASSERT_TRUE(m_transform) << "the codec made its transform through the class registered for it";
  // Clears what creation may have left, so that a later IsCodecError sees the error object of the
  // call under test.
  TakeErrorObject();
}

void ExternalCodecTest::NewCodec() {
  // Cleared first, because the ASSERT below returns on failure and would otherwise leave the
  // previous codec's transform in place.
  m_transform = nullptr;
  ASSERT_EQ(codec::CTeloExternalCodec::CreateInstance(nullptr, IID_ITeloExternalCodec, m_codec.put_void()), S_OK);
  m_transform = RecordingTransform::Last();
}

void ExternalCodecTest::TearDown() {
  // A test may end with the codec still started, so the codec goes before the installed test
  // codecs it may be using. Both counts below are zero only once these references are gone.
  m_codec = nullptr;
  m_transform = nullptr;
  m_installed.clear();
  TakeErrorObject();
  EXPECT_EQ(medialib::LiveObjects(), 0) << "media objects outlived the test";
  EXPECT_EQ(server::ModuleLockCount(), 0) << "an object of the server outlived the test";
}

TestCodec& ExternalCodecTest::Install(CodecBehaviour behaviour) {
  // Held by pointer, so the returned reference stays valid when later installs make the vector
  // grow. It ends when TearDown clears the vector.
  m_installed.push_back(std::make_unique<TestCodec>(std::move(behaviour)));
  EXPECT_TRUE(m_installed.back()->Install());
  return *m_installed.back();
}

ComPtr<ICodecVideoFormat> ExternalCodecTest::Format(const FormatValues& v) {
  auto format = MakeLibraryObject<ICodecVideoFormat>(CLSID_CodecVideoFormat, IID_ICodecVideoFormat);
  if (!format) return format;
  // Defaults go in before the puts, which then override them; the other way round they could undo
  // the test's values.
  EXPECT_EQ(format->SetDefaults(), S_OK);
  EXPECT_EQ(format->put_FourCC(static_cast<LONG>(v.fourcc)), S_OK);
  EXPECT_EQ(format->put_Width(v.width), S_OK);
  EXPECT_EQ(format->put_Height(v.height), S_OK);
  EXPECT_EQ(format->put_FrameRate(v.frameRate), S_OK);
  EXPECT_EQ(format->put_BitRate(v.bitRate), S_OK);
  EXPECT_EQ(format->put_Quality(v.quality), S_OK);
  EXPECT_EQ(format->put_CodecKind(v.codecKind), S_OK);
  // The library's format has no put for the interval.
  LibraryStateOf(format.get()).codec->keyFrameInterval = v.keyFrameInterval;
  return format;
}

ComPtr<ICodecVideoFormat> ExternalCodecTest::UseFormat(const FormatValues& values) {
  ComPtr<ICodecVideoFormat> format = Format(values);
  EXPECT_EQ(m_codec->put_videoFormat(format.get()), S_OK);
  return format;
}

ComPtr<ICodecVideoFormat> ExternalCodecTest::CurrentFormat() {
  ComPtr<IUnknown> copy;
  ComPtr<ICodecVideoFormat> format;
  EXPECT_EQ(m_codec->get_videoFormat(copy.put()), S_OK);
  if (copy) {
    EXPECT_EQ(copy.QueryTo(format), S_OK);
  }
  return format;
}

ComPtr<IUncompressedVideoFrame> ExternalCodecTest::Picture(LONG width, LONG height, BYTE seed) {
  auto picture = MakeLibraryObject<IUncompressedVideoFrame>(CLSID_UncompressedVideoFrame, IID_IUncompressedVideoFrame);
  if (!picture) return picture;
  // Three bytes a pixel with no padding between rows: 8 by 4 gives 96 bytes, and a row of width 2
  // takes 6 bytes, not 8.
  const LONG bytes = 3 * width * height;
  EXPECT_EQ(picture->put_ColorSpace(ColorSpace_Bgr24), S_OK);
  EXPECT_EQ(picture->put_Width(width), S_OK);
  EXPECT_EQ(picture->put_Height(height), S_OK);
  EXPECT_EQ(picture->AllocateBuffer(bytes), S_OK);
  BYTE* buffer = BufferOf(picture.get());
  // The cast wraps at 256, so seed 250 gives 250 to 255 and then 0 at index 6.
  for (LONG i = 0; buffer && i < bytes; ++i) buffer[i] = static_cast<BYTE>(seed + i);
  return picture;
}

ComPtr<ICompressedVideoFrame> ExternalCodecTest::Compressed(const std::vector<BYTE>& bytes, LONG keyFrame) {
  auto frame = MakeLibraryObject<ICompressedVideoFrame>(CLSID_CompressedVideoFrame, IID_ICompressedVideoFrame);
  if (!frame) return frame;
  EXPECT_EQ(frame->AllocateBuffer(static_cast<LONG>(bytes.size())), S_OK);
  if (!bytes.empty()) std::memcpy(BufferOf(frame.get()), bytes.data(), bytes.size());
  EXPECT_EQ(frame->put_KeyFrame(keyFrame), S_OK);
  return frame;
}

// The reference taken here is released on return, so the pointer is good only while the caller
// holds the object. Null means no IMediaData or no buffer.
BYTE* ExternalCodecTest::BufferOf(IUnknown* mediaData) {
  ComPtr<IMediaData> data;
  BYTE* buffer = nullptr;
  if (SUCCEEDED(mediaData->QueryInterface(IID_IMediaData, data.put_void()))) data->get_Buffer(&buffer);
  return buffer;
}

// An object without IMediaData, a missing buffer and a size of zero or less all give an empty
// vector, so check for that before indexing.
std::vector<BYTE> ExternalCodecTest::BytesOf(IUnknown* mediaData) {
  ComPtr<IMediaData> data;
  if (FAILED(mediaData->QueryInterface(IID_IMediaData, data.put_void()))) return {};
  BYTE* buffer = nullptr;
  LONG size = 0;
  data->get_Buffer(&buffer);
  data->get_DataSize(&size);
  if (!buffer || size <= 0) return {};
  return std::vector<BYTE>(buffer, buffer + size);
}

// Success without a result is no failure here, unlike in Decode: an idle codec answers that way.
// Callers must expect null.
ComPtr<IMediaData> ExternalCodecTest::Encode(IUnknown* picture) {
  ComPtr<IUnknown> result;
  ComPtr<IMediaData> data;
  EXPECT_EQ(m_codec->EncodeFrame(0, picture, result.put()), S_OK);
  if (result) {
    EXPECT_EQ(result.QueryTo(data), S_OK);
  }
  return data;
}

ComPtr<IMediaData> ExternalCodecTest::Decode(IUnknown* frame) {
  ComPtr<IUnknown> result;
  ComPtr<IMediaData> data;
  EXPECT_EQ(m_codec->DecodeFrame(0, frame, result.put()), S_OK);
  EXPECT_TRUE(result);
  if (result) {
    EXPECT_EQ(result.QueryTo(data), S_OK);
  }
  return data;
}

LONG ExternalCodecTest::Status() {
  LONG status = -1;
  EXPECT_EQ(m_codec->get_Status(&status), S_OK);
  return status;
}

LONG ExternalCodecTest::FramesCount() {
  LONG count = -1;
  EXPECT_EQ(m_codec->get_FramesCount(&count), S_OK);
  return count;
}

::testing::AssertionResult IsCodecError(HRESULT hr, int number) {
  // Error 5, for example, is 0x80040005. The sum is unsigned and is cast to the signed HRESULT
  // afterwards.
  const auto expected = static_cast<HRESULT>(0x80040000u + static_cast<uint32_t>(number));
  // Taken before any comparison, so a mismatch doesn't leave the error object behind for the next
  // check.
  const ErrorObject error = TakeErrorObject();
  if (hr != expected)
    return ::testing::AssertionFailure() << "0x" << std::hex << static_cast<uint32_t>(hr) << " instead of 0x"
                                         << static_cast<uint32_t>(expected);
  if (!error.present) return ::testing::AssertionFailure() << "no error object";
  if (error.description != "Unknown Error" || error.source != "TeloFLVFile3.TeloExternalCodec.1" ||
      error.guid != GUID_NULL)
    return ::testing::AssertionFailure() << "error object \"" << error.description << "\" from \"" << error.source
                                         << "\"";
  return ::testing::AssertionSuccess();
}

// 64 bits hold the signed and unsigned fields alike: a height of -4 stays -4 and a DWORD of
// 0xFFFFFFFF stays positive.
std::vector<int64_t> Fields(const BITMAPINFOHEADER& h) {
  return {h.biSize,         h.biWidth,         h.biHeight,        h.biPlanes, h.biBitCount,    h.biCompression,
          h.biSizeImage,    h.biXPelsPerMeter, h.biYPelsPerMeter, h.biClrUsed, h.biClrImportant};
}

std::vector<int64_t> Fields(const std::optional<BITMAPINFOHEADER>& header) {
  return header ? Fields(*header) : std::vector<int64_t>{};
}

BITMAPINFOHEADER Header(LONG width, LONG height, WORD bitCount, DWORD compression, DWORD sizeImage) {
  return {sizeof(BITMAPINFOHEADER), width, height, 1, bitCount, compression, sizeImage, 0, 0, 0, 0};
}

std::vector<UINT> CodecMessages(const std::vector<CodecCall>& calls) {
  std::vector<UINT> messages;
  for (const CodecCall& call : calls) {
    // ICM_* numbers start at DRV_USER, with driver messages such as DRV_OPEN below it; an id of 0
    // marks a call without an open handle.
    if (call.msg >= DRV_USER && call.id != 0) messages.push_back(call.msg);
  }
  return messages;
}

const CodecCall* FindCall(const std::vector<CodecCall>& calls, UINT msg, size_t nth) {
  for (const CodecCall& call : calls) {
    // `nth` counts down on matching messages only: with 1, the first match lowers it to 0 and the
    // second is returned. The result points into the caller's vector.
    if (call.msg == msg && nth-- == 0) return &call;
  }
  return nullptr;
}

}  // namespace telo::test

// What the external codec tests share: a codec object as its class object makes it, the
// recording transform it made, test codecs installed for one test, the media library's
// frames and formats, and the error object a failure leaves.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RecordingTransform.h"
#include "TeloFLVFile3.h"
#include "TeloMedia.h"
#include "medialib/MediaObject.h"
#include "platform/Resources.h"
#include "support/ErrorObject.h"
#include "support/ScopedProgId.h"
#include "support/TestCodec.h"

namespace telo::test {

struct FormatValues {
  DWORD fourcc = Fourcc("TSEC");
  LONG width = 8;
  LONG height = 4;
  double frameRate = 25.0;
  LONG bitRate = 800000;
  LONG keyFrameInterval = 12;
  LONG quality = 7500;
  LONG codecKind = CodecKind_External;
};

// The put-only fields of a library object.
medialib::ObjectState LibraryStateOf(IUnknown* object);

class ExternalCodecTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new codec object in place of the test's, and its transform when that is a recording one.
  void NewCodec();
  // Installed until the test ends.
  TestCodec& Install(CodecBehaviour behaviour);
  // A format of the library with these values, and the same put on the codec.
  static ComPtr<ICodecVideoFormat> Format(const FormatValues& values);
  ComPtr<ICodecVideoFormat> UseFormat(const FormatValues& values);
  // The codec's format as videoFormat get hands out a copy of it.
  ComPtr<ICodecVideoFormat> CurrentFormat();

  // A 24-bit picture of the library, rows packed, bytes counting up from `seed`.
  static ComPtr<IUncompressedVideoFrame> Picture(LONG width, LONG height, BYTE seed);
  static ComPtr<ICompressedVideoFrame> Compressed(const std::vector<BYTE>& bytes, LONG keyFrame);
  static std::vector<BYTE> BytesOf(IUnknown* mediaData);
  static BYTE* BufferOf(IUnknown* mediaData);

  ComPtr<IMediaData> Encode(IUnknown* picture);  // asserting S_OK
  ComPtr<IMediaData> Decode(IUnknown* frame);    // asserting S_OK and a result

  LONG Status();
  LONG FramesCount();

  ComPtr<ITeloExternalCodec> m_codec;
  ComPtr<RecordingTransform> m_transform;

 private:
  ScopedProgId m_progId{CLSID_CTeloExternalCodec, OLESTR("TeloFLVFile3.TeloExternalCodec.1")};
  std::vector<std::unique_ptr<TestCodec>> m_installed;
};

// The failure of error number `number`: its HRESULT and an error object naming the codec class.
::testing::AssertionResult IsCodecError(HRESULT hr, int number);

// A header's eleven fields in order, for comparisons that print readably.
std::vector<int64_t> Fields(const BITMAPINFOHEADER& header);
std::vector<int64_t> Fields(const std::optional<BITMAPINFOHEADER>& header);  // empty when absent
BITMAPINFOHEADER Header(LONG width, LONG height, WORD bitCount, DWORD compression, DWORD sizeImage);

// The ICM_* messages to open handles, in order: neither the driver messages nor the codec
// manager's own questions while it lists the codecs.
std::vector<UINT> CodecMessages(const std::vector<CodecCall>& calls);
const CodecCall* FindCall(const std::vector<CodecCall>& calls, UINT msg, size_t nth = 0);

}  // namespace telo::test

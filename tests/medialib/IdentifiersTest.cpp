// The identifiers file widl writes for the library's interfaces and classes, as every
// caller links it: each identifier distinct, and each the one __uuidof (which smart pointers
// query by) names.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "TeloMedia.h"
#include "platform/win.h"

namespace telo::test {
namespace {

TEST(MediaIdentifiers, AreDistinctAndMatchTheInterfaceDeclarations) {
  const std::vector<const GUID*> ids = {
      &LIBID_TeloMedia, &IID_IMediaData, &IID_ICompressedVideoFrame, &IID_IUncompressedVideoFrame,
      &IID_IAudioData, &IID_IMediaFormat, &IID_IVideoFormat, &IID_ICodecVideoFormat, &IID_ICodecVideoFormatAlt,
      &IID_IAudioFormat, &IID_IMp3AudioFormat, &IID_IAudioOutputFormat, &IID_IVideoCodec, &IID_IAudioCodec,
      &IID_IVideoFrameTransform, &CLSID_CompressedVideoFrame, &CLSID_UncompressedVideoFrame, &CLSID_AudioData,
      &CLSID_VideoFormat, &CLSID_H263VideoFormat, &CLSID_CodecVideoFormat, &CLSID_AudioFormat,
      &CLSID_Mp3AudioFormat, &CLSID_VideoCodec, &CLSID_AudioCodec, &CLSID_VideoFrameTransform};
  auto less = [](const GUID* a, const GUID* b) { return std::memcmp(a, b, sizeof(GUID)) < 0; };
  std::set<const GUID*, decltype(less)> distinct(less);
  for (const GUID* id : ids) {
    EXPECT_NE(*id, GUID_NULL);
    distinct.insert(id);
  }
  EXPECT_EQ(distinct.size(), ids.size());
  // Smart pointers and __uuidof see the same identifiers the identifiers file defines.
  EXPECT_EQ(__uuidof(IMediaData), IID_IMediaData);
  EXPECT_EQ(__uuidof(ICompressedVideoFrame), IID_ICompressedVideoFrame);
  EXPECT_EQ(__uuidof(ICodecVideoFormatAlt), IID_ICodecVideoFormatAlt);
  EXPECT_EQ(__uuidof(IVideoFrameTransform), IID_IVideoFrameTransform);
}

}  // namespace
}  // namespace telo::test

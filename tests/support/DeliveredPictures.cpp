/*
 * Turns reference lists and delivered frames into plain vectors that a test can compare directly.
 * A picture's size and strides come from the library's private object state, while its bytes come
 * from the public IMediaData interface. The two are checked against each other plane by plane, and
 * the row padding is dropped in the copy.
 */
#include "support/DeliveredPictures.h"

#include <gtest/gtest.h>

#include <sstream>

#include "MediaLibModule.h"
#include "TeloMedia.h"
#include "platform/Resources.h"
#include "support/TempFile.h"

namespace telo::test {

std::vector<double> FirstColumn(const std::string& path) {
  std::vector<double> values;
  std::istringstream lines(ReadTextFile(path));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) values.push_back(std::stod(line));
  }
  return values;
}

std::vector<uint8_t> PictureBytes(IUnknown* delivered) {
  const medialib::ObjectState state = StateOf(delivered);
  if (!state.uncompressed) {
    ADD_FAILURE() << "not an uncompressed frame of the media library";
    return {};
  }
  const medialib::UncompressedFrameFields& fields = *state.uncompressed;
  EXPECT_EQ(fields.colorSpace, ColorSpace_I420);
  ComPtr<IMediaData> media;
  EXPECT_EQ(delivered->QueryInterface(IID_IMediaData, media.put_void()), S_OK);
  BYTE* buffer = nullptr;
  LONG size = 0;
  media->get_Buffer(&buffer);
  media->get_DataSize(&size);
  // Chroma halves round up, so a 5x3 picture has planes of 5x3, 3x2 and 3x2, 27 tight bytes in
  // all.
  const int widths[3] = {fields.width, (fields.width + 1) / 2, (fields.width + 1) / 2};
  const int heights[3] = {fields.height, (fields.height + 1) / 2, (fields.height + 1) / 2};
  std::vector<uint8_t> tight;
  size_t plane = 0;
  for (int p = 0; p < 3; ++p) {
    const size_t stride = static_cast<size_t>(fields.strides[p]);
    // The whole plane, padding of its last row included, must lie within the data before a row is
    // copied.
    if (plane + stride * heights[p] > static_cast<size_t>(size)) {
      ADD_FAILURE() << "plane " << p << " runs past the frame's data";
      return {};
    }
    for (int row = 0; row < heights[p]; ++row) {
      const BYTE* start = buffer + plane + stride * row;
      tight.insert(tight.end(), start, start + widths[p]);
    }
    plane += stride * heights[p];
  }
  return tight;
}

}  // namespace telo::test

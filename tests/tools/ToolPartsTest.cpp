// The tool's own parts whose output is fixed: MD5 digests from the platform's library, PNG
// files through zlib, the progress bar's line.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tools/flvtool/I420Picture.h"
#include "tools/flvtool/Md5.h"
#include "tools/flvtool/PngWriter.h"
#include "tools/flvtool/ProgressBar.h"
#include "tools/flvtool/TestPattern.h"

namespace telo::flvtool {
namespace {

// Compares the tool's parts with fixed answers or with a second, independent way to the same
// result. Digests are held against known values and against the same message fed in pieces. A PNG
// goes from PatternPicture through the encoder and back through ReadPng, which must return the
// same pixels, and its size is measured against zlib's own. Progress lines are compared character
// by character.
struct DigestCase {
  std::string message;
  const char* digest;
};

// The test suite of RFC 1321, plus lengths around the 56-byte padding boundary.
TEST(Md5, DigestsOfKnownMessages) {
  const DigestCase cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
      {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
  };
  Md5 md5;  // one object for all: each Finish starts the next message
  for (const DigestCase& c : cases) {
    md5.Update(reinterpret_cast<const uint8_t*>(c.message.data()), c.message.size());
    EXPECT_EQ(md5.FinishHex(), c.digest) << c.message.size() << " bytes";
  }
}

TEST(Md5, PiecesGiveTheDigestOfTheWhole) {
  const std::string message(1000, 'q');
  Md5 whole;
  whole.Update(reinterpret_cast<const uint8_t*>(message.data()), message.size());
  Md5 pieces;
  // The steps run 1, 3, 7, 15 and so on, so pieces start and end at varied places within MD5's
  // 64-byte blocks. The ninth starts at 502 and is cut from 511 to the 498 bytes left.
  for (size_t at = 0, step = 1; at < message.size(); at += step, step = step * 2 + 1)
    pieces.Update(reinterpret_cast<const uint8_t*>(message.data()) + at, std::min(step, message.size() - at));
  EXPECT_EQ(pieces.FinishHex(), whole.FinishHex());
}

uint32_t BigEndian(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// Picks the neighbour nearest to a + b - c, and ties go to a, then b; the order matters because
// the encoder must choose the same. For a = 10, b = 20, c = 15 the estimate is 15, so c wins.
int PaethOf(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A PNG reader for what PngWriter writes (8-bit RGB, one IDAT): checks every chunk's CRC,
// inflates with zlib and undoes each row's filter as PNG defines it.
RgbImage ReadPng(const std::vector<uint8_t>& png, int width, int height) {
  std::vector<uint8_t> deflated;
  // Starts after the 8-byte signature. A chunk is length, type, data and CRC, so it takes 12 bytes
  // plus its data; an empty closing chunk still satisfies the condition.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = BigEndian(png, at);
    // The CRC covers the type and the data but not the length field, hence the start at + 4 and
    // the 4 extra bytes.
    const uLong crc = crc32(0L, png.data() + at + 4, length + 4);
    EXPECT_EQ(BigEndian(png, at + 8 + length), crc) << "chunk at " << at;
    if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "IDAT")
      deflated.insert(deflated.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
    at += 12 + length;
  }
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  // Each row has one filter byte in front: 320 pixels make 961 bytes, and 240 rows make 230640.
  std::vector<uint8_t> raw((rowBytes + 1) * static_cast<size_t>(height));
  uLongf rawSize = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &rawSize, deflated.data(), deflated.size()), Z_OK);
  EXPECT_EQ(rawSize, raw.size());
  RgbImage image(width, height);
  for (int y = 0; y < height; ++y) {
    const uint8_t type = raw[static_cast<size_t>(y) * (rowBytes + 1)];
    const uint8_t* in = raw.data() + static_cast<size_t>(y) * (rowBytes + 1) + 1;
    uint8_t* out = image.Row(y);
    for (size_t i = 0; i < rowBytes; ++i) {
      // Three bytes back is the same colour of the pixel to the left. Neighbours outside the
      // picture count as 0. The others are read from the finished image, so rows and bytes must be
      // decoded in order.
      const int a = i >= 3 ? out[i - 3] : 0, b = y > 0 ? image.Row(y - 1)[i] : 0;
      const int c = i >= 3 && y > 0 ? image.Row(y - 1)[i - 3] : 0;
      const int predicted = type == 0 ? 0 : type == 1 ? a : type == 2 ? b : type == 3 ? (a + b) / 2 : PaethOf(a, b, c);
      // The cast wraps at 256 as the filters require: 250 + 10 gives 4.
      out[i] = static_cast<uint8_t>(in[i] + predicted);
    }
  }
  return image;
}

// The demo's moving pattern, whose bars, square and flat areas give every filter work.
RgbImage PatternPicture(int width, int height) {
  TestPattern pattern(width, height, 25.0, 44100, 1.0);
  InputPicture picture;
  // Each read replaces the one before, so the seventh picture is the one returned.
  for (int i = 0; i < 7; ++i) pattern.ReadPicture(picture);
  return picture.picture.ToRgb();
}

TEST(PngWriter, ZlibReadsBackEveryPixelAndTheFileIsNoLargerThanTwiceZlibsOwn) {
  // The 1x1 picture has no neighbours at all, and 33x7 gives short rows of 99 bytes.
  for (const auto& [width, height] : {std::pair{320, 240}, std::pair{1, 1}, std::pair{33, 7}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const RgbImage image = PatternPicture(width, height);
    const std::vector<uint8_t> png = PngWriter::Encode(image);
    ASSERT_GT(png.size(), 8u);
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    EXPECT_TRUE(std::equal(png.begin(), png.begin() + 8, signature));
    // The header chunk comes first: its length is at 8, its type at 12, the width at 16 and the
    // height at 20.
    EXPECT_EQ(BigEndian(png, 16), static_cast<uint32_t>(width));
    EXPECT_EQ(BigEndian(png, 20), static_cast<uint32_t>(height));
    const RgbImage back = ReadPng(png, width, height);
    for (int y = 0; y < height; ++y)
      ASSERT_TRUE(std::equal(image.Row(y), image.Row(y) + width * 3, back.Row(y))) << "row " << y;
    // zlib at its best level over the unfiltered rows, with PNG's chunk frame around it.
    std::vector<uint8_t> rows;
    for (int y = 0; y < height; ++y) {
      // Filter type 0, no prediction, for every row.
      rows.push_back(0);
      rows.insert(rows.end(), image.Row(y), image.Row(y) + width * 3);
    }
    uLongf size = compressBound(rows.size());
    std::vector<uint8_t> deflated(size);
    ASSERT_EQ(compress2(deflated.data(), &size, rows.data(), rows.size(), 9), Z_OK);
    // compress2 has lowered size to the bytes it used. The 57 is 8 for the signature, 25 for the
    // header chunk and 12 each for the frames of the data and end chunks.
    EXPECT_LE(png.size(), 2 * (size + 57)) << "zlib alone: " << size;
  }
}

TEST(ProgressBar, LinesShowTheBarThePercentAndWhereCountingMakesSenseTheCountAndTime) {
  struct Case {
    const char* label;
    double fraction;
    const char* unit;
    int64_t done, total, seconds;
    const char* line;
  };
  // The bar has 24 cells, so 0.25 fills 6. A fraction of 1.5 shows as 100%, and -1.0 drops the bar
  // and the total. An empty unit drops count and time, even at 3 seconds; 75 seconds show as 1:15.
  const Case cases[] = {
      {"opening ", 0.0, "", 0, 0, 0, "opening  [                        ]   0%"},
      {"opening ", 0.5, "", 0, 0, 3, "opening  [############            ]  50%"},
      {"decoding", 0.25, "frames", 62, 250, 75, "decoding [######                  ]  25%  62/250 frames  1:15"},
      {"decoding", 1.5, "frames", 250, 250, 4, "decoding [########################] 100%  250/250 frames  0:04"},
      {"encoding", -1.0, "frames", 17, 0, 601, "encoding  17 frames  10:01"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressBar::Line(c.label, c.fraction, c.unit, c.done, c.total, c.seconds), c.line);
}

}  // namespace
}  // namespace telo::flvtool

/*
 * Checks that ASCII text survives the trip to wide and back, and that AnsiToWide stops at a zero
 * byte or at the given length.
 */
#include <gtest/gtest.h>

#include "platform/Text.h"

using telo::AnsiToWide;
using telo::OleString;
using telo::WideToAnsi;

TEST(Text, AsciiRoundTrips) {
  const OleString wide = AnsiToWide("onMetaData", 10);
  EXPECT_EQ(wide, OleString(OLESTR("onMetaData")));
  EXPECT_EQ(WideToAnsi(wide), "onMetaData");
}

TEST(Text, ConversionStopsAtZeroByte) {
  const char bytes[] = {'a', '\0', 'b'};
  EXPECT_EQ(AnsiToWide(bytes, 3), OleString(OLESTR("a")));
  EXPECT_TRUE(AnsiToWide(bytes, 0).empty());
}

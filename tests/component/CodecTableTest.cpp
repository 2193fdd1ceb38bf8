// The FLV codec table as the component reads it: which FourCC each video codec id gets and
// which rate, channels and wave format tag each sound format gets, whatever the header's
// rate and type bits say where the format fixes them.
#include <gtest/gtest.h>

#include "ReaderFixture.h"

namespace telo::test {
namespace {

constexpr DWORD Code(const char (&text)[5]) {
  return static_cast<DWORD>(static_cast<uint8_t>(text[0]) | static_cast<uint8_t>(text[1]) << 8 |
                            static_cast<uint8_t>(text[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24);
}

using CodecTableTest = ReaderFixture;

TEST_F(CodecTableTest, VideoCodecIdsNameTheirFourCCs) {
  struct Case {
    uint8_t codecId;
    DWORD fourcc;
  };
  for (const Case& c : {Case{2, Code("S263")}, Case{3, Code("FSV1")}, Case{4, Code("VP6F")}, Case{5, Code("VP6F")},
                        Case{6, Code("FSV2")}}) {
    SCOPED_TRACE(static_cast<int>(c.codecId));
    file = CreateFile3();
    FlvBuilder flv;
    for (uint32_t i = 0; i < 3; ++i) flv.Video(40 * i, Pattern(8, 0x10), i == 0 ? 1 : 2, c.codecId);
    ASSERT_EQ(Open(flv), S_OK);
    EXPECT_EQ(ReadFrame().fourcc, c.fourcc);  // what the decoder was handed
    file.reset();
  }
}

TEST_F(CodecTableTest, SoundFormatsGetTheirRealRatesChannelsAndTags) {
  struct Case {
    const char* name;
    uint8_t format, rateBits;
    bool stereo;
    LONG rate, channels, tag;
  };
  const Case cases[] = {
      {"PCM", 0, 2, true, 22050, 2, 1},
      {"little-endian PCM", 3, 1, false, 11025, 1, 1},
      {"MP3", 2, 3, true, 44100, 2, 85},
      {"Nellymoser 16 kHz", 4, 3, true, 16000, 1, 0x4E4C},
      {"Nellymoser 8 kHz", 5, 3, true, 8000, 1, 0x4E4C},
      {"Nellymoser at its header's rate", 6, 2, false, 22050, 1, 0x4E4C},
      {"G.711 A-law", 7, 3, false, 8000, 1, 6},
      {"G.711 mu-law", 8, 0, false, 8000, 1, 7},
      {"Speex", 11, 3, true, 16000, 1, 0xA109},
      {"MP3 at 8 kHz", 14, 0, false, 8000, 1, 85},
      {"a reserved format", 9, 3, true, 44100, 2, 0},
      {"device-specific", 15, 3, true, 44100, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    file = CreateFile3();
    AudioHeader header;
    header.soundFormat = c.format;
    header.soundRate = c.rateBits;
    header.soundType = c.stereo ? 1 : 0;
    FlvBuilder flv;
    for (uint32_t i = 0; i < 4; ++i) flv.Audio(20 * i, Pattern(16, 0), header);
    ASSERT_EQ(Open(flv), S_OK);
    ComPtr<IUnknown> copy;
    ASSERT_EQ(file->get_audioFormat(copy.put()), S_OK);
    ComPtr<IAudioFormat> format;
    ComPtr<IAudioFormatTag> tagged;
    ASSERT_EQ(copy.QueryTo(format), S_OK);
    ASSERT_EQ(copy.QueryTo(tagged), S_OK);
    LONG rate = 0, channels = 0, tag = -1;
    format->get_SampleRate(&rate);
    format->get_Channels(&channels);
    tagged->get_FormatTag(&tag);
    EXPECT_EQ(tag, c.tag);
    // A sound no decoder takes keeps the description its header gives.
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(channels, c.channels);
    file.reset();
  }
}

}  // namespace
}  // namespace telo::test

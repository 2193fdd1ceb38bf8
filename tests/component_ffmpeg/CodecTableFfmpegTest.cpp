// The rest of the FLV codec table through the component over FFmpeg's library: Screen
// Video 1 and 2, Nellymoser, Speex, G.711, 8-bit PCM as ffmpeg writes them; MP3 at 8 kHz
// (sound format 14) and HEVC as codec id 12, which ffmpeg's muxer cannot write, wrapped here
// from an MP3 stream and an mp4.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "MediaLibModule.h"
#include "ReaderFixture.h"
#include "format/CMP3Parser.h"
#include "support/ffmpeg/FrameMd5.h"

namespace telo::test {
namespace {

// A delivered picture's I420 planes, packed.
std::vector<uint8_t> PackedPicture(IUnknown* delivered) {
  const medialib::ObjectState state = StateOf(delivered);
  EXPECT_TRUE(state.uncompressed);
  if (!state.uncompressed) return {};
  const medialib::UncompressedFrameFields& f = *state.uncompressed;
  ComPtr<IMediaData> media;
  EXPECT_EQ(delivered->QueryInterface(IID_IMediaData, media.put_void()), S_OK);
  BYTE* buffer = nullptr;
  media->get_Buffer(&buffer);
  const int widths[3] = {f.width, (f.width + 1) / 2, (f.width + 1) / 2};
  const int heights[3] = {f.height, (f.height + 1) / 2, (f.height + 1) / 2};
  std::vector<uint8_t> packed;
  size_t plane = 0;
  for (int p = 0; p < 3; ++p) {
    for (int row = 0; row < heights[p]; ++row) {
      const BYTE* start = buffer + plane + static_cast<size_t>(f.strides[p]) * row;
      packed.insert(packed.end(), start, start + widths[p]);
    }
    plane += static_cast<size_t>(f.strides[p]) * heights[p];
  }
  return packed;
}

class CodecTableTest : public ReaderFixture {
 protected:
  std::vector<std::string> PictureMd5s(size_t limit) {
    std::vector<std::string> md5s;
    for (size_t i = 0; i < limit; ++i) {
      ComPtr<IUnknown> delivered;
      EXPECT_EQ(file->ReadVideo(delivered.put()), S_OK);
      if (delivered) md5s.push_back(Md5Hex(PackedPicture(delivered.get())));
    }
    return md5s;
  }
  std::vector<uint8_t> AllSound() {
    std::vector<uint8_t> pcm;
    for (test::Sound s = ReadSamples(4096); s.present; s = ReadSamples(4096))
      pcm.insert(pcm.end(), s.pcm.begin(), s.pcm.end());
    return pcm;
  }
  LONG FourCC() {
    ComPtr<IUnknown> copy;
    EXPECT_EQ(file->get_videoFormat(copy.put()), S_OK);
    ComPtr<IVideoFormat> format;
    EXPECT_EQ(copy.QueryTo(format), S_OK);
    LONG fourcc = 0;
    if (format) format->get_FourCC(&fourcc);
    return fourcc;
  }
  struct SoundFormat {
    LONG tag = 0, rate = 0, channels = 0;
  };
  SoundFormat DescribedSound() {
    ComPtr<IUnknown> copy;
    EXPECT_EQ(file->get_audioFormat(copy.put()), S_OK);
    ComPtr<IAudioFormatTag> tagged;
    ComPtr<IAudioFormat> format;
    EXPECT_EQ(copy.QueryTo(format), S_OK);
    EXPECT_EQ(copy.QueryTo(tagged), S_OK);
    SoundFormat out;
    if (format) {
      format->get_SampleRate(&out.rate);
      format->get_Channels(&out.channels);
    }
    if (tagged) tagged->get_FormatTag(&out.tag);
    return out;
  }
};

int LargestStep(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int largest = 0;
  for (size_t i = 0; i + 1 < a.size() && i + 1 < b.size(); i += 2) {
    const int x = static_cast<int16_t>(a[i] | a[i + 1] << 8), y = static_cast<int16_t>(b[i] | b[i + 1] << 8);
    largest = std::max(largest, std::abs(x - y));
  }
  return largest;
}

// Codec ids 3 and 6 are Screen Video, decoded as such (they were taken for H.263 before).
TEST_F(CodecTableTest, ScreenVideoPicturesAreFfmpegs) {
  struct Case {
    const char* name;
    const char* fourcc;
  };
  for (const Case& c : {Case{"table_fsv1", "FSV1"}, Case{"table_fsv2", "FSV2"}}) {
    SCOPED_TRACE(c.name);
    file = CreateFile3();
    ASSERT_EQ(OpenPath(FixturePath(std::string(c.name) + ".flv")), S_OK);
    EXPECT_EQ(FourCC(), static_cast<LONG>(c.fourcc[0] | c.fourcc[1] << 8 | c.fourcc[2] << 16 | c.fourcc[3] << 24));
    const std::vector<std::string> expected = FramemdSums(c.name);
    EXPECT_EQ(PictureMd5s(expected.size() + 1), expected);
  }
}

// Each sound format at its real rate and channels, under a tag of its own, decoded to
// ffmpeg's PCM.
TEST_F(CodecTableTest, EachSoundFormatIsDecodedAtItsRealRate) {
  struct Case {
    const char* name;
    LONG tag;
  };
  for (const Case& c : {Case{"table_nelly8000", 0x4E4C}, Case{"table_nelly16000", 0x4E4C},
                        Case{"table_nelly22050", 0x4E4C}, Case{"table_speex", 0xA109}, Case{"table_alaw", 6},
                        Case{"table_mulaw", 7}, Case{"table_pcm_u8", 1}}) {
    SCOPED_TRACE(c.name);
    file = CreateFile3();
    ASSERT_EQ(OpenPath(FixturePath(std::string(c.name) + ".flv")), S_OK);
    std::istringstream probe(ReadTextFile(FixturePath(std::string(c.name) + ".sound")));
    LONG rate = 0, channels = 0;
    probe >> rate >> channels;
    const SoundFormat format = DescribedSound();
    EXPECT_EQ(format.tag, c.tag);
    EXPECT_EQ(format.rate, rate);
    EXPECT_EQ(format.channels, channels);
    const std::vector<uint8_t> pcm = AllSound();
    const std::vector<uint8_t> expected = ReadWholeFile(FixturePath(std::string(c.name) + ".pcm"));
    if (c.tag == 1) {
      // 8-bit PCM stays unsigned 8-bit: ffmpeg's 16-bit decode holds it in the high byte.
      ASSERT_EQ(pcm.size() * 2, expected.size());
      for (size_t i = 0; i < pcm.size(); ++i) EXPECT_EQ(pcm[i] ^ 0x80, expected[2 * i + 1]) << i;
      continue;
    }
    EXPECT_EQ(pcm.size(), expected.size());
    EXPECT_LE(LargestStep(pcm, expected), 1);
  }
}

// The MP3 frames of an MP3 file, past its ID3v2 tag and its LAME Info frame (which carries
// no sound a decoder of the file gives out).
std::vector<std::vector<uint8_t>> Mp3Frames(const std::vector<uint8_t>& mp3) {
  size_t at = 0;
  if (mp3.size() >= 10 && mp3[0] == 'I' && mp3[1] == 'D' && mp3[2] == '3')
    at = 10 + (size_t{mp3[6]} << 21 | size_t{mp3[7]} << 14 | size_t{mp3[8]} << 7 | mp3[9]);
  std::vector<std::vector<uint8_t>> frames;
  while (at + 4 <= mp3.size()) {
    CMP3Parser::CFrameHeader frame;
    frame.SetHeader(mp3.data() + at);
    if (!frame.IsValid()) break;
    // MPEG-2.5 Layer III: 576 samples a frame.
    const size_t length = 72 * static_cast<size_t>(frame.GetBitRate()) * 1000 / frame.GetSampleRate() +
                          static_cast<size_t>(frame.GetPadding());
    if (length < 4 || at + length > mp3.size()) break;
    frames.emplace_back(mp3.begin() + static_cast<long>(at), mp3.begin() + static_cast<long>(at + length));
    at += length;
  }
  const std::string first(frames.empty() ? std::string() : std::string(frames[0].begin(), frames[0].end()));
  if (first.find("Info") != std::string::npos || first.find("Xing") != std::string::npos) frames.erase(frames.begin());
  return frames;
}

// Sound format 14: MP3 at 8 kHz, one frame a tag as recorders write it.
TEST_F(CodecTableTest, Mp3AtEightKilohertzIsMp3) {
  test::AudioHeader header;
  header.soundFormat = 14;
  header.soundType = 0;
  FlvBuilder flv;
  CMP3Parser parser;
  for (const std::vector<uint8_t>& frame : Mp3Frames(ReadWholeFile(FixturePath("tone8k.mp3")))) {
    flv.Audio(static_cast<uint32_t>(parser.TotalDuration), frame, header);
    parser.Scan(frame.data(), frame.size());
  }
  ASSERT_EQ(Open(flv), S_OK);
  const SoundFormat format = DescribedSound();
  EXPECT_EQ(format.tag, 85);
  EXPECT_EQ(format.rate, 8000);
  EXPECT_EQ(format.channels, 1);
  EXPECT_NEAR(AudioDuration(), parser.TotalDuration, 1.0);
  const std::vector<uint8_t> expected = ReadWholeFile(FixturePath("tone8k.pcm"));
  const std::vector<uint8_t> pcm = AllSound();
  EXPECT_EQ(pcm.size(), expected.size());
  EXPECT_LE(LargestStep(pcm, expected), 1);
}

// Packet type, composition time and the codec's data, as codec ids 7 and 12 lay them out.
std::vector<uint8_t> AvcLikePacket(uint8_t type, int32_t composition, const uint8_t* data, int size) {
  std::vector<uint8_t> body;
  body.reserve(4 + static_cast<size_t>(size));
  body.push_back(type);
  for (int shift : {16, 8, 0}) body.push_back(static_cast<uint8_t>(composition >> shift));
  for (int i = 0; i < size; ++i) body.push_back(data[i]);
  return body;
}

// HEVC as codec id 12, laid out as H.264: its configuration record, then each access unit
// with its composition time. The mp4's packets already carry length-prefixed NAL units.
class HevcTest : public CodecTableTest {
 protected:
  void SetUp() override {
    CodecTableTest::SetUp();
    AVFormatContext* raw = nullptr;
    ASSERT_EQ(avformat_open_input(&raw, FixturePath("hevc_bframes.mp4").c_str(), nullptr, nullptr), 0);
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> input(raw, [](AVFormatContext* c) {
      avformat_close_input(&c);
    });
    ASSERT_GE(avformat_find_stream_info(input.get(), nullptr), 0);
    const AVStream* stream = input->streams[0];
    const AVRational ms{1, 1000};
    flv.Video(0, AvcLikePacket(0, 0, stream->codecpar->extradata, stream->codecpar->extradata_size), 1, 12);
    AVPacket* packet = av_packet_alloc();
    int64_t shift = 0;
    bool first = true;
    while (av_read_frame(input.get(), packet) >= 0) {
      const int64_t dts = av_rescale_q(packet->dts, stream->time_base, ms);
      const int64_t pts = av_rescale_q(packet->pts, stream->time_base, ms);
      if (first) shift = -std::min<int64_t>(dts, 0);
      first = false;
      const auto composition = static_cast<int32_t>(pts - dts);
      flv.Video(static_cast<uint32_t>(dts + shift), AvcLikePacket(1, composition, packet->data, packet->size),
                (packet->flags & AV_PKT_FLAG_KEY) ? 1 : 2, 12);
      presentation.push_back(static_cast<double>(pts + shift));
      av_packet_unref(packet);
    }
    av_packet_free(&packet);
    std::sort(presentation.begin(), presentation.end());
    ASSERT_EQ(Open(flv), S_OK);
    md5s = FramemdSums("hevc_bframes");
  }

  FlvBuilder flv;
  std::vector<double> presentation;  // ms, sorted
  std::vector<std::string> md5s;
};

TEST_F(HevcTest, PicturesAreLibavcodecsInPresentationOrder) {
  EXPECT_EQ(FourCC(), static_cast<LONG>('H' | 'V' << 8 | 'C' << 16 | '1' << 24));
  std::vector<std::string> ours;
  for (size_t i = 0; i <= md5s.size(); ++i) {
    ComPtr<IUnknown> delivered;
    ASSERT_EQ(file->ReadVideo(delivered.put()), S_OK);
    if (!delivered) continue;
    double time = -1;
    ComPtr<IMediaData> media;
    ASSERT_EQ(delivered.QueryTo(media), S_OK);
    media->get_TimeStamp(&time);
    EXPECT_DOUBLE_EQ(time, presentation.at(ours.size()));
    ours.push_back(Md5Hex(PackedPicture(delivered.get())));
  }
  EXPECT_EQ(ours, md5s);
}

TEST_F(HevcTest, SeeksLikeH264) {
  for (size_t shown : {size_t{0}, size_t{7}, size_t{26}, size_t{49}, size_t{13}}) {
    ASSERT_LT(shown, md5s.size());
    SCOPED_TRACE(shown);
    ASSERT_EQ(file->Seek(presentation[shown] + 1), S_OK);
    ComPtr<IUnknown> delivered;
    ASSERT_EQ(file->ReadVideo(delivered.put()), S_OK);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(Md5Hex(PackedPicture(delivered.get())), md5s[shown]);
  }
}

}  // namespace
}  // namespace telo::test

// OpenFile: what it fails with and the error object it leaves, the progress events and
// their cancellation, the onMetaData keys, and the MP3 timing correction.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "support/Expected.h"
#include "MediaLibModule.h"
#include "ProgressSink.h"
#include "ReaderFixture.h"
#include "ClassOverride.h"
#include "FakeVideoCodec.h"
#include "WithheldClass.h"

namespace telo::test {
namespace {


// The thread's error object: what a failing CFLVFile3 call left there.
void ExpectErrorObject(const OLECHAR* message) {
  // GetErrorInfo takes the error object off the thread, so this can be called once for each
  // failure. With none left it returns S_FALSE, and the first assertion stops the check before the
  // null pointer is used.
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
  ASSERT_TRUE(info);
  UniqueBstr source, description;
  GUID guid{};
  EXPECT_EQ(info->GetSource(source.put()), S_OK);
  EXPECT_EQ(info->GetDescription(description.put()), S_OK);
  EXPECT_EQ(info->GetGUID(&guid), S_OK);
  EXPECT_EQ(OleString(source.get(), source.length()), OLESTR("TeloFLVFile3.TeloFLVFile3.1"));
  EXPECT_EQ(OleString(description.get(), description.length()), message);
  EXPECT_TRUE(guid == IID_IFLVFile3);
}

// Writes all the video tags, then all the audio tags, each stream with its own timestamps from 0:
// video every 40 ms with only the first a key frame, audio every 20 ms. Tests derive their
// durations from these steps, so 5 frames last 200 ms.
FlvBuilder AudioVideo(int frames, int audioTags) {
  FlvBuilder flv;
  for (int i = 0; i < frames; ++i) flv.Video(40 * static_cast<uint32_t>(i), Pattern(100, 1), i == 0 ? 1 : 2);
  for (int i = 0; i < audioTags; ++i) flv.Audio(20 * static_cast<uint32_t>(i), std::vector<uint8_t>(50, 1), PcmAudio());
  return flv;
}

struct FailureCase {
  const char* name;
  std::function<std::vector<uint8_t>()> bytes;  // null: no such file
};

using OpeningTest = ReaderFixture;

TEST_F(OpeningTest, FilesWithoutTwoIndexedTagsOfAStreamAreFormatErrors) {
  // Video is indexed from its first key frame on. In "one video entry" the frame at 0 comes before
  // the key frame at 40 and is not counted, which leaves one entry. In "one audio tag" the ten
  // good video frames do not help: a stream that is present but too short fails the whole file.
  const FailureCase cases[] = {
      {"missing file", nullptr},
      {"empty file", [] { return std::vector<uint8_t>(); }},
      {"header only", [] { return FlvBuilder().Bytes(); }},
      {"script tags only", [] { return FlvBuilder().Script({{"duration", 4.0}}).Script({{"width", 5.0}}).Bytes(); }},
      {"no key frame", [] { return FlvBuilder().Video(0, Pattern(9, 1), 2).Video(40, Pattern(9, 1), 2).Bytes(); }},
      {"one video entry", [] { return FlvBuilder().Video(0, Pattern(9, 1), 2).Video(40, Pattern(9, 1), 1).Bytes(); }},
      {"one audio tag", [] { return AudioVideo(10, 1).Bytes(); }},
      // All of it damage: the search past it finds no tag.
      {"random bytes", [] {
         std::mt19937 random(3);
         std::vector<uint8_t> bytes(1 << 20);
         for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
         return bytes;
       }},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new object for each case, so that the status and the empty read below cannot be left over
    // from the case before.
    file = CreateFile3();
    const std::string path = c.bytes ? Write(c.bytes()) : std::string(TELO_SCRATCH_DIR) + "/no-such-file.flv";
    EXPECT_EQ(OpenPath(path), kFileFormatError);
    ExpectErrorObject(OLESTR("File format error."));
    EXPECT_EQ(StatusOf(file.get()), 0);
    EXPECT_FALSE(ReadSamples(10).present);
  }
}

// Without its media library the object is still made; sound then has no format to be
// described in and video no codec to decode with.
TEST_F(OpeningTest, WithoutTheMediaLibraryNothingOpens) {
  // The classes are withheld before the object is made and stay so until the test ends, so both
  // the creation and the two openings below run without them.
  const WithheldClass codec(CLSID_VideoCodec), sound(CLSID_AudioCodec), audioFormat(CLSID_AudioFormat),
      videoFormat(CLSID_VideoFormat);
  file = CreateFile3();
  ASSERT_TRUE(file);
  // The two files differ only in their sound. With audio tags the sound that cannot be described
  // decides the result; without them opening gets as far as the video and fails there with its own
  // code.
  EXPECT_EQ(Open(AudioVideo(4, 3)), kFileFormatError);
  EXPECT_EQ(Open(AudioVideo(4, 0)), kVideoFormatUnsupported);
  ExpectErrorObject(OLESTR("Video format unsupported."));
  EXPECT_EQ(StatusOf(file.get()), 0);
}

// What the fake codec answers at each step of its set-up, and what OpenFile must then return. A
// null message means that the opening succeeds and no error object is looked for.
struct CodecCase {
  const char* name;
  HRESULT getFormat, putFormat, startDecoding;
  HRESULT expected;
  const OLECHAR* message;
};

// A codec that hands out no format to fill is a missing codec; one that will not take the
// format or start decoding does not support the video.
TEST_F(OpeningTest, VideoCodecSetUpFailuresHaveTheirOwnResults) {
  // Two cases answer S_FALSE, which the SUCCEEDED macro would accept: set-up must treat anything
  // but S_OK as a failure. Each case fails one step and lets the others succeed, so the result can
  // be put down to that step.
  const CodecCase cases[] = {
      {"no format", E_FAIL, S_OK, S_OK, kVideoCodecMissing, OLESTR("QuickTime video codec is not installed.")},
      {"format not S_OK", S_FALSE, S_OK, S_OK, kVideoCodecMissing, OLESTR("QuickTime video codec is not installed.")},
      {"format refused", S_OK, E_INVALIDARG, S_OK, kVideoFormatUnsupported, OLESTR("Video format unsupported.")},
      {"no decoding", S_OK, S_OK, S_FALSE, kVideoFormatUnsupported, OLESTR("Video format unsupported.")},
      {"all well", S_OK, S_OK, S_OK, S_OK, nullptr},
  };
  for (const CodecCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto codec = FakeVideoCodec::Make();
    codec->getFormatResult = c.getFormat;
    codec->putFormatResult = c.putFormat;
    codec->startDecodingResult = c.startDecoding;
    // The override has to be in place before CreateFile3, so that the new object finds the fake
    // whether it creates its codec at once or on opening.
    const ClassOverride over(CLSID_VideoCodec, static_cast<IVideoCodec*>(codec.get()));
    ASSERT_TRUE(over.Active());
    file = CreateFile3();
    EXPECT_EQ(Open(AudioVideo(4, 3)), c.expected);
    if (c.message) ExpectErrorObject(c.message);
    EXPECT_EQ(StatusOf(file.get()), c.expected == S_OK ? 1 : 0);
    // Releases the object while the fake codec and its override still exist; both go out of scope
    // at the end of this pass, and the fixture's pointer would otherwise outlive them.
    file.reset();
  }
}

TEST_F(OpeningTest, TwoTagsOfEachStreamOpen) {
  ASSERT_EQ(Open(AudioVideo(2, 2)), S_OK);
  EXPECT_EQ(StatusOf(file.get()), 1);
  LONG count = 0;
  EXPECT_EQ(file->get_audioTracksCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(file->get_videoTracksCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  // A duration runs to the end of the last tag, not to its timestamp: video tags at 0 and 40 give
  // 80, audio tags at 0 and 20 give 40.
  EXPECT_DOUBLE_EQ(VideoDuration(), 80.0);
  EXPECT_DOUBLE_EQ(AudioDuration(), 40.0);
}

// Reopening closes what was open first; the object serves file after file.
TEST_F(OpeningTest, OpeningAgainReplacesTheFile) {
  ASSERT_EQ(Open(AudioVideo(5, 3)), S_OK);
  // Moves the read position off the start, so that the time of 0 expected after the second opening
  // shows it was reset.
  ReadFrame();
  ASSERT_EQ(Open(AudioVideo(3, 4)), S_OK);
  EXPECT_DOUBLE_EQ(VideoDuration(), 120.0);
  EXPECT_DOUBLE_EQ(VideoTime(), 0.0);
  // A failed opening does not bring the previous file back: the three frames opened before are
  // gone, and status and duration read as on a new object.
  EXPECT_EQ(Open(FlvBuilder()), kFileFormatError);
  EXPECT_EQ(StatusOf(file.get()), 0);
  EXPECT_DOUBLE_EQ(VideoDuration(), 0.0);
}

// The last tag is 11 + 101 + 4 bytes: cut into its header it is lost, cut into its payload
// it keeps the bytes that are there.
TEST_F(OpeningTest, ADamagedFileOpensWithTheTagsBeforeTheDamage) {
  struct Cut {
    size_t bytes;
    int frames;
    size_t lastPayload;
  };
  // Cutting 110 of the last tag's 116 bytes leaves 6 of its 11 header bytes, so five whole frames
  // remain. Cutting 30 takes the 4-byte trailer and 26 bytes of payload, so the sixth frame is
  // still read, with 100 - 26 = 74 bytes.
  for (const Cut& cut : {Cut{110, 5, 100}, Cut{30, 6, 74}}) {
    SCOPED_TRACE(cut.bytes);
    file = CreateFile3();
    std::vector<uint8_t> bytes = AudioVideo(6, 0).Bytes();
    bytes.resize(bytes.size() - cut.bytes);
    ASSERT_EQ(OpenPath(Write(bytes)), S_OK);
    Frame last;
    for (int i = 0; i < cut.frames; ++i) {
      last = ReadFrame();
      EXPECT_TRUE(last.present) << i;
    }
    EXPECT_EQ(last.bytes.size(), cut.lastPayload);
    EXPECT_FALSE(ReadFrame().present);
  }
}

TEST_F(OpeningTest, ProgressRisesByWholePercentsToAHundred) {
  ProgressSink sink;
  const DWORD cookie = sink.Connect(file.get());
  ASSERT_EQ(Open(AudioVideo(300, 200)), S_OK);
  ASSERT_FALSE(sink.events.empty());
  // Starting from 0 with a strict comparison also demands that no event reports 0 percent and that
  // no percentage is told twice.
  LONG previous = 0;
  for (const ProgressEvent& e : sink.events) {
    EXPECT_EQ(e.id, 0);
    EXPECT_EQ(e.cancelSeen, 0);
    EXPECT_GT(e.percent, previous);
    EXPECT_LE(e.percent, 100);
    previous = e.percent;
  }
  EXPECT_EQ(sink.events.back().percent, 100);
  // Keeps the test from passing on a lone event of 100: the 500 tags must give progress on the
  // way.
  EXPECT_GT(sink.events.size(), 50u);
  sink.Disconnect(file.get(), cookie);
}

TEST_F(OpeningTest, AnEmptyFileIsWhollyRead) {
  ProgressSink sink;
  const DWORD cookie = sink.Connect(file.get());
  EXPECT_EQ(OpenPath(Write({})), kFileFormatError);
  // With no bytes to read there is no share to work out, yet the sink still gets one closing event
  // of 100 before the opening fails.
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].percent, 100);
  sink.Disconnect(file.get(), cookie);
}

TEST_F(OpeningTest, ASinkCancelsFromTheFirstEvent) {
  ProgressSink sink;
  sink.setCancel = true;
  sink.cancelWith = -1;
  const DWORD cookie = sink.Connect(file.get());
  EXPECT_EQ(Open(AudioVideo(300, 200)), kOpenCancelled);
  ExpectErrorObject(OLESTR("File Open is cancelled"));
  // Cancel is looked at after each event, so opening stops at the first one and no closing 100
  // follows.
  EXPECT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(StatusOf(file.get()), 0);
  sink.Disconnect(file.get(), cookie);
}

// Every sink gets the one Cancel variable: the second sees what the first left in it.
TEST_F(OpeningTest, TwoSinksShareCancel) {
  ProgressSink first, second;
  first.setCancel = true;
  first.cancelWith = -1;
  const DWORD firstCookie = first.Connect(file.get());
  const DWORD secondCookie = second.Connect(file.get());
  EXPECT_EQ(Open(AudioVideo(50, 20)), kOpenCancelled);
  // The second sink is still called for the event that the first has cancelled; opening stops only
  // once that event has gone to both.
  ASSERT_EQ(second.events.size(), 1u);
  EXPECT_EQ(second.events[0].cancelSeen, -1);
  first.Disconnect(file.get(), firstCookie);
  second.Disconnect(file.get(), secondCookie);
}

TEST_F(OpeningTest, ASinkThatFailsDoesNotStopTheOthers) {
  ProgressSink failing, counting;
  failing.failInvoke = true;
  const DWORD failingCookie = failing.Connect(file.get());
  const DWORD countingCookie = counting.Connect(file.get());
  EXPECT_EQ(Open(AudioVideo(50, 20)), S_OK);
  EXPECT_FALSE(counting.events.empty());
  // The failing sink records its events too. Equal counts show that it stays connected and is
  // called again after its error, while the other misses nothing.
  EXPECT_EQ(failing.events.size(), counting.events.size());
  failing.Disconnect(file.get(), failingCookie);
  counting.Disconnect(file.get(), countingCookie);
}

struct MetadataCase {
  const char* name;
  std::vector<std::vector<ScriptItem>> scripts;  // one script tag each
  bool video;  // the file's one stream: video, else audio
  double otherDuration;  // the duration of the stream the file does not have
};

// Durations the metadata states survive for the stream the file does not contain.
TEST_F(OpeningTest, MetadataDurationsStandForAbsentStreams) {
  // "duration" is in seconds and is multiplied by 1000, while "lastkeyframetimestamp" is taken as
  // milliseconds: 12.5 gives 12500 from the first and 12.5 from the second, which is preferred
  // when both are there. The limit of 1 applies to the number as stated, before scaling: a
  // duration of 1.0 is ignored although it would make 1000 ms.
  const MetadataCase cases[] = {
      {"none", {}, false, 0.0},
      {"duration in seconds", {{{"duration", 12.5}}}, false, 12500.0},
      {"last key frame in ms", {{{"lastkeyframetimestamp", 12.5}}}, false, 12.5},
      {"last key frame wins", {{{"lastkeyframetimestamp", 12.5}, {"duration", 30.0}}}, false, 12.5},
      {"not above 1", {{{"duration", 1.0}}}, false, 0.0},
      {"not a number", {{{"duration", std::string("12")}}}, false, 0.0},
      {"names are exact", {{{"Duration", 12.0}}}, false, 0.0},
      {"the last tag wins", {{{"duration", 5.0}}, {{"duration", 7.0}}}, false, 7000.0},
      {"audio from video file", {{{"duration", 3.0}}}, true, 3000.0},
  };
  for (const MetadataCase& c : cases) {
    SCOPED_TRACE(c.name);
    file = CreateFile3();
    FlvBuilder flv;
    for (const auto& items : c.scripts) flv.Script(items);
    for (uint32_t i = 0; i < 3; ++i) {
      if (c.video)
        flv.Video(40 * i, Pattern(10, 1), i == 0 ? 1 : 2);
      else
        flv.Audio(20 * i, std::vector<uint8_t>(10, 1), PcmAudio());
    }
    ASSERT_EQ(Open(flv), S_OK);
    EXPECT_DOUBLE_EQ(c.video ? AudioDuration() : VideoDuration(), c.otherDuration);
    // The stream that is present is timed by its tags whatever the metadata says: three video tags
    // make 3 x 40 = 120 ms even where the script states 3 seconds, and three audio tags make 60.
    EXPECT_DOUBLE_EQ(c.video ? VideoDuration() : AudioDuration(), c.video ? 120.0 : 60.0);
  }
}

struct FrameSizeCase {
  const char* name;
  std::vector<std::vector<ScriptItem>> scripts;
  LONG width, height;
};

TEST_F(OpeningTest, MetadataFrameSizeOrTheDefault) {
  // Fractions are dropped, so 480.5 becomes 480. A number below 1 or a value of another type
  // leaves the default of 320 x 240. In the two-tag case the second width replaces the first.
  const FrameSizeCase cases[] = {
      {"none", {}, 320, 240},
      {"stated", {{{"width", 640.0}, {"height", 480.5}}}, 640, 480},
      {"below 1 counts as none", {{{"width", 0.5}, {"height", -3.0}}}, 320, 240},
      {"1 is kept", {{{"width", 1.0}, {"height", 1.0}}}, 1, 1},
      {"the later tag wins", {{{"width", 100.0}}, {{"width", 200.0}, {"height", 150.0}}}, 200, 150},
      {"not a number", {{{"width", true}, {"height", std::string("480")}}}, 320, 240},
  };
  for (const FrameSizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    file = CreateFile3();
    FlvBuilder flv;
    for (const auto& items : c.scripts) flv.Script(items);
    for (uint32_t i = 0; i < 3; ++i) flv.Video(40 * i, Pattern(10, 1), i == 0 ? 1 : 2);
    ASSERT_EQ(Open(flv), S_OK);
    ComPtr<IUnknown> copy;
    ASSERT_EQ(file->get_videoFormat(copy.put()), S_OK);
    ComPtr<IVideoFormat> format;
    ASSERT_EQ(copy.QueryTo(format), S_OK);
    LONG width = 0, height = 0, fourcc = 0;
    double rate = 0;
    EXPECT_EQ(format->get_Width(&width), S_OK);
    EXPECT_EQ(format->get_Height(&height), S_OK);
    EXPECT_EQ(format->get_FourCC(&fourcc), S_OK);
    EXPECT_EQ(format->get_FrameRate(&rate), S_OK);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(fourcc, 0x33363253);  // "S263"
    // The rate follows from the spacing of the tags: 1000 / 40 ms = 25 frames a second.
    EXPECT_DOUBLE_EQ(rate, 25.0);
  }
}

struct SoundFormatCase {
  const char* name;
  AudioHeader header;
  LONG formatTag, sampleRate, channels, bits;
};

// The audio format names the file's sound; rate, channels and bits are the decoded PCM's.
TEST_F(OpeningTest, AudioFormatDescribesTheSound) {
  // The header's numbers are the sound format, rate index, sample size and channel flag. Rate
  // indexes 0 to 3 stand for 5500, 11025, 22050 and 44100 Hz, a size of 1 means 16 bits and a flag
  // of 1 means stereo. Both PCM kinds share format tag 1.
  const SoundFormatCase cases[] = {
      {"PCM", PcmAudio(3), 1, 44100, 2, 16},
      {"little-endian PCM", {3, 1, 1, 0}, 1, 11025, 1, 16},
      {"ADPCM", {1, 2, 1, 1}, 2, 22050, 2, 16},
      {"MP3", {2, 0, 0, 0}, 85, 5500, 1, 8},
  };
  for (const SoundFormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    file = CreateFile3();
    FlvBuilder flv;
    for (uint32_t i = 0; i < 3; ++i) flv.Audio(20 * i, std::vector<uint8_t>(16, 1), c.header);
    ASSERT_EQ(Open(flv), S_OK);
    ComPtr<IUnknown> copy;
    ASSERT_EQ(file->get_audioFormat(copy.put()), S_OK);
    ComPtr<IAudioFormat> format;
    ASSERT_EQ(copy.QueryTo(format), S_OK);
    LONG rate = 0, channels = 0, bits = 0;
    EXPECT_EQ(format->get_SampleRate(&rate), S_OK);
    EXPECT_EQ(format->get_Channels(&channels), S_OK);
    EXPECT_EQ(format->get_BitsPerSample(&bits), S_OK);
    EXPECT_EQ(StateOf(format.get()).audio->formatTag, c.formatTag);
    EXPECT_EQ(rate, c.sampleRate);
    EXPECT_EQ(channels, c.channels);
    EXPECT_EQ(bits, c.bits);
    const Sound sound = ReadSamples(2);
    ASSERT_TRUE(sound.present);
    // Two samples take 2 x channels x bits / 8 bytes: 8 for 16-bit stereo, 2 for the 8-bit mono
    // case.
    EXPECT_EQ(sound.pcm.size(), static_cast<size_t>(2 * channels * bits / 8));
  }
}

// MP3 tags whose timestamps stay at 0 while their frames play 60 s: the MP3 time line
// replaces theirs, and a video stream ending long before is spread over it.
TEST_F(OpeningTest, Mp3TimingReplacesTimestampsThatFallShort) {
  FlvBuilder flv;
  for (uint32_t i = 0; i < 100; ++i) flv.Video(40 * i, Pattern(4, static_cast<uint8_t>(i)), i == 0 ? 1 : 2);
  const int tags = 2500;  // 24 ms frames
  for (int i = 0; i < tags; ++i) {
    std::vector<uint8_t> payload = Mp3Frame48k();
    // Past the 4-byte frame header every byte carries the low byte of the tag's index, so the
    // sound read after the seek tells which tag it came from.
    std::fill(payload.begin() + 4, payload.end(), static_cast<uint8_t>(i));
    flv.Audio(0, payload);
  }
  ASSERT_EQ(Open(flv), S_OK);
  // 2500 frames of 24 ms make 60000 ms. The 100 video frames end at 4000 ms by their own
  // timestamps; spread over the sound, each gets 60000 / 100 = 600 ms, so the second starts at
  // 600.
  EXPECT_DOUBLE_EQ(AudioDuration(), 60000.0);
  EXPECT_DOUBLE_EQ(VideoDuration(), 60000.0);
  ReadFrame();
  const Frame second = ReadFrame();
  EXPECT_DOUBLE_EQ(second.time, 600.0);
  EXPECT_DOUBLE_EQ(second.duration, 600.0);
  // Tag 41 starts at 984 ms; the seek skips 16 ms, 706 samples: the 384 of tag 41 (one per
  // payload byte) and 322 of tag 42.
  ASSERT_EQ(file->Seek(1000.0), S_OK);
  const Sound sound = ReadSamples(4);
  ASSERT_TRUE(sound.present);
  // Four samples of 4 bytes, all from tag 42: an error of one tag in the seek would show as 41 or
  // 43.
  EXPECT_EQ(sound.pcm, std::vector<uint8_t>(16, 42));
}

}  // namespace
}  // namespace telo::test

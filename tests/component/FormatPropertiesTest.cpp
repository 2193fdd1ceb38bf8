// The offered formats, the host's choices handed to videoFormat and audioFormat, the copies
// the getters hand out, and the video codec's frame transform.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ClassOverride.h"
#include "MediaLibModule.h"
#include "MediaObjects.h"
#include "WritingFixture.h"
#include "support/TestCodec.h"

namespace telo::test {
namespace {

using FormatPropertiesTest = WritingFixture;

constexpr LONG kH263Kind = CodecKind_H263;
constexpr LONG kH264Kind = CodecKind_H264;
constexpr LONG kExternalKind = CodecKind_External;

struct OfferedVideo {
  LONG fourcc;
  LONG codecKind;
  bool codecFormat;  // answers ICodecVideoFormat: a format for the external codec
};

// Uses EXPECT and ADD_FAILURE because gtest's ASSERT macros cannot be used in a function that
// returns a value. An entry that is no video format is left out, so the list comes out shorter
// than expected as well.
std::vector<OfferedVideo> OfferedVideoFormats(IFLVFile3* file) {
  std::vector<OfferedVideo> offered;
  LONG count = 0;
  EXPECT_EQ(file->get_availableVideoFormatsCount(&count), S_OK);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(file->get_availableVideoFormat(i, object.put()), S_OK);
    ComPtr<IVideoFormat> format;
    if (FAILED(object.QueryTo(format))) {
      ADD_FAILURE() << "entry " << i << " is no video format";
      continue;
    }
    // Zeroed first, so a getter that fails leaves 0 in the entry rather than an indeterminate
    // value.
    OfferedVideo entry{};
    EXPECT_EQ(format->get_FourCC(&entry.fourcc), S_OK);
    EXPECT_EQ(format->get_CodecKind(&entry.codecKind), S_OK);
    ComPtr<ICodecVideoFormat> codec;
    entry.codecFormat = SUCCEEDED(object.QueryTo(codec));
    offered.push_back(entry);
  }
  return offered;
}

// Lets EXPECT_EQ compare whole vectors, which makes the order of the offered formats part of what
// is tested.
bool operator==(const OfferedVideo& a, const OfferedVideo& b) {
  return a.fourcc == b.fourcc && a.codecKind == b.codecKind && a.codecFormat == b.codecFormat;
}

// gtest calls this when a comparison fails. The FourCC is printed in hex, and the stream is set
// back to decimal for the kind.
void PrintTo(const OfferedVideo& v, std::ostream* os) {
  *os << "{" << std::hex << v.fourcc << std::dec << ", kind " << v.codecKind << ", codec " << v.codecFormat << "}";
}

TEST_F(FormatPropertiesTest, WithoutVp6CodecsH263AndH264AreOffered) {
  EXPECT_EQ(OfferedVideoFormats(file.get()),
            (std::vector<OfferedVideo>{{static_cast<LONG>(Fourcc("H263")), kH263Kind, false},
                                       {static_cast<LONG>(Fourcc("AVC1")), kH264Kind, true}}));
  // With two formats offered, 2 is the first index past the end; the others try a negative index
  // and the largest LONG.
  for (LONG index : {2, -1, 0x7FFFFFFF}) {
    SCOPED_TRACE(index);
    // A non-null marker that is never dereferenced: the null check below can pass only if the call
    // itself cleared the pointer.
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(file->get_availableVideoFormat(index, &object), E_INVALIDARG);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(TakeErrorDescription(), "Invalid argument.");
  }
}

TEST_F(FormatPropertiesTest, InstalledVp6CodecsAreOfferedForTheExternalCodec) {
  TestCodec vp61(CompressorFor(Fourcc("VP61")));
  TestCodec vp62(CompressorFor(Fourcc("VP62")));
  // Installed as well but absent from the expected list, which shows that only VP61 and VP62 are
  // picked up, not every codec with a similar code.
  TestCodec other(CompressorFor(Fourcc("VP6F")));
  ASSERT_TRUE(vp61.Install() && vp62.Install() && other.Install());
  // The fixture's object existed before the codecs were installed, so a new one is made that has
  // had them from its start.
  file = CreateFile3();
  EXPECT_EQ(OfferedVideoFormats(file.get()),
            (std::vector<OfferedVideo>{{static_cast<LONG>(Fourcc("H263")), kH263Kind, false},
                                       {static_cast<LONG>(Fourcc("VP61")), kExternalKind, true},
                                       {static_cast<LONG>(Fourcc("VP62")), kExternalKind, true},
                                       {static_cast<LONG>(Fourcc("AVC1")), kH264Kind, true}}));
  ComPtr<IUnknown> first, second;
  ASSERT_EQ(file->get_availableVideoFormat(1, first.put()), S_OK);
  ASSERT_EQ(file->get_availableVideoFormat(1, second.put()), S_OK);
  // Asking twice for the same index must give two objects, so a host changing one does not alter
  // what the next request returns.
  EXPECT_NE(first.get(), second.get());
}

// PCM, IMA ADPCM, MP3 and AAC; the MP3 format with its encoder switches set in the order
// Mp3Flag1, 3, 4, 5, 6, 2 (on, off, on, off, on, off).
TEST_F(FormatPropertiesTest, FourAudioFormatsAreOfferedMp3ThenAac) {
  LONG count = 0;
  ASSERT_EQ(file->get_availableAudioFormatsCount(&count), S_OK);
  ASSERT_EQ(count, 4);
  // The wave format tags in the order of the indexes; other tests here rely on that order when
  // they take index 2 for MP3 and index 0 for PCM.
  const LONG tags[] = {1, 17, 85, 255};
  for (LONG i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    ComPtr<IUnknown> object;
    ASSERT_EQ(file->get_availableAudioFormat(i, object.put()), S_OK);
    ComPtr<IAudioFormat> audio;
    EXPECT_EQ(object.QueryTo(audio), S_OK);
    const medialib::ObjectState state = StateOf(object.get());
    ASSERT_TRUE(state.audio);
    EXPECT_EQ(state.audio->formatTag, tags[i]);
    // Checks both directions: the MP3 format must have MP3 state, and the other three must not.
    ASSERT_EQ(state.mp3 != nullptr, i == 2);
    if (state.mp3) {
      using Flags = std::array<VARIANT_BOOL, 6>;
      // The array runs by flag number, not by the order of setting. Flags 1, 4 and 6 were set on
      // and 3, 5 and 2 off, which reads here as on, off, off, on, off, on.
      EXPECT_EQ(state.mp3->flags, (Flags{VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE, VARIANT_FALSE,
                                         VARIANT_TRUE}));
    }
  }
  for (LONG index : {4, -1}) {
    IUnknown* object = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(file->get_availableAudioFormat(index, &object), E_INVALIDARG);
    EXPECT_EQ(object, nullptr);
  }
}

TEST_F(FormatPropertiesTest, OfferedClassThatCannotBeMadeGivesNoFormat) {
  // Overriding with a null class object makes creation fail, as the class-not-registered result
  // below shows.
  const ClassOverride noMp3(CLSID_Mp3AudioFormat, nullptr);
  const ClassOverride noH263(CLSID_H263VideoFormat, nullptr);
  ASSERT_TRUE(noMp3.Active() && noH263.Active());
  IUnknown* object = reinterpret_cast<IUnknown*>(1);
  // The two getters differ: audio reports success with a null object, while video passes on the
  // creation error. A host therefore has to check the audio pointer as well as the result.
  EXPECT_EQ(file->get_availableAudioFormat(2, &object), S_OK);
  EXPECT_EQ(object, nullptr);
  // Set again because the audio call has just cleared it; otherwise the last check would pass
  // without the video call writing anything.
  object = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(file->get_availableVideoFormat(0, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
}

// The put snaps the rate to the nearest FLV rate in the host's own object.
TEST_F(FormatPropertiesTest, SampleRatesSnapToTheFlvRates) {
  struct Case {
    LONG given, snapped;
  };
  // The pairs 33000/33001, 16500/16501 and 8000/8001 pin the switch points, where the limit itself
  // still goes to the lower rate. These are round limits, not exact midpoints: halfway between
  // 22050 and 44100 is 33075, yet 33001 already goes up. Zero stays 0 and is not raised to 5500.
  for (const Case& c : {Case{48000, 44100}, Case{44100, 44100}, Case{33001, 44100}, Case{33000, 22050},
                        Case{32000, 22050}, Case{22050, 22050}, Case{16501, 22050}, Case{16500, 11025},
                        Case{12000, 11025}, Case{11025, 11025}, Case{8001, 11025}, Case{8000, 5500},
                        Case{6000, 5500}, Case{5500, 5500}, Case{1, 5500}, Case{0, 0}}) {
    SCOPED_TRACE(c.given);
    ComPtr<IUnknown> offered;
    // A new format for each case, so a rate snapped in one round cannot influence the next.
    ASSERT_EQ(file->get_availableAudioFormat(2, offered.put()), S_OK);
    ComPtr<IAudioFormat> format;
    ASSERT_EQ(offered.QueryTo(format), S_OK);
    ASSERT_EQ(format->put_SampleRate(c.given), S_OK);
    ASSERT_EQ(file->put_audioFormat(format.get()), S_OK);
    LONG rate = -1;
    // Read from the host's object first and then from a copy the getter returns, since the snapped
    // rate has to show in both.
    EXPECT_EQ(format->get_SampleRate(&rate), S_OK);
    EXPECT_EQ(rate, c.snapped);
    ComPtr<IUnknown> held;
    ASSERT_EQ(file->get_audioFormat(held.put()), S_OK);
    ComPtr<IAudioFormat> copy;
    ASSERT_EQ(held.QueryTo(copy), S_OK);
    EXPECT_EQ(copy->get_SampleRate(&rate), S_OK);
    EXPECT_EQ(rate, c.snapped);
  }
}

// Only MP3 is written: a plain audio format is not taken, and the one held before is let go.
TEST_F(FormatPropertiesTest, FormatsOfTheWrongKindAreNotHeld) {
  ComPtr<IUnknown> mp3, pcm, video;
  ASSERT_EQ(file->get_availableAudioFormat(2, mp3.put()), S_OK);
  ASSERT_EQ(file->get_availableAudioFormat(0, pcm.put()), S_OK);
  ASSERT_EQ(file->get_availableVideoFormat(0, video.put()), S_OK);
  // Both properties must hold something first, or the null results at the end would not show that
  // the old formats were let go.
  ASSERT_EQ(file->put_audioFormat(mp3.get()), S_OK);
  ASSERT_EQ(file->put_videoFormat(video.get()), S_OK);

  // The put reports success although it takes nothing, so only the getters below can reveal the
  // refusal. The same PCM format serves as the wrong kind for both properties.
  EXPECT_EQ(file->put_audioFormat(pcm.get()), S_OK);
  EXPECT_EQ(file->put_videoFormat(pcm.get()), S_OK);
  ComPtr<IUnknown> held;
  EXPECT_EQ(file->get_audioFormat(held.put()), S_OK);
  EXPECT_FALSE(held);
  EXPECT_EQ(file->get_videoFormat(held.put()), S_OK);
  EXPECT_FALSE(held);
}

TEST_F(FormatPropertiesTest, NullArgumentsChangeNothing) {
  ComPtr<IUnknown> video;
  ASSERT_EQ(file->get_availableVideoFormat(0, video.put()), S_OK);
  ASSERT_EQ(file->put_videoFormat(video.get()), S_OK);
  // A null put keeps the held format, unlike a put of the wrong kind, which drops it. The getters
  // likewise accept a null out pointer and return S_OK.
  EXPECT_EQ(file->put_videoFormat(nullptr), S_OK);
  EXPECT_EQ(file->put_audioFormat(nullptr), S_OK);
  EXPECT_EQ(file->get_videoFormat(nullptr), S_OK);
  EXPECT_EQ(file->get_audioFormat(nullptr), S_OK);
  ComPtr<IUnknown> held;
  EXPECT_EQ(file->get_videoFormat(held.put()), S_OK);
  EXPECT_TRUE(held);
}

// Each get hands out a new copy; changing one changes nothing else.
TEST_F(FormatPropertiesTest, GettersHandOutSeparateCopies) {
  ChooseVideo(25.0);
  ComPtr<IUnknown> a, b;
  ASSERT_EQ(file->get_videoFormat(a.put()), S_OK);
  ASSERT_EQ(file->get_videoFormat(b.put()), S_OK);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.get(), b.get());
  ComPtr<IVideoFormat> first, second;
  ASSERT_EQ(a.QueryTo(first), S_OK);
  ASSERT_EQ(b.QueryTo(second), S_OK);
  // Changing the first copy is checked twice: against a second copy made before the change, and
  // against a third made after it, which would show the new width if the held format had been
  // touched.
  ASSERT_EQ(first->put_Width(999), S_OK);
  LONG width = 0;
  EXPECT_EQ(second->get_Width(&width), S_OK);
  EXPECT_EQ(width, kWidth);
  ComPtr<IUnknown> third;
  ASSERT_EQ(file->get_videoFormat(third.put()), S_OK);
  ComPtr<IVideoFormat> again;
  ASSERT_EQ(third.QueryTo(again), S_OK);
  EXPECT_EQ(again->get_Width(&width), S_OK);
  EXPECT_EQ(width, kWidth);
}

// The host's own object is held: the encoder sees a change made after the put, while the
// record keeps the values the put read.
TEST_F(FormatPropertiesTest, HeldVideoFormatIsTheHostsOwnObject) {
  ComPtr<IUnknown> offered;
  ASSERT_EQ(file->get_availableVideoFormat(0, offered.put()), S_OK);
  ComPtr<IVideoFormat> format;
  ASSERT_EQ(offered.QueryTo(format), S_OK);
  ASSERT_EQ(format->put_Width(kWidth), S_OK);
  ASSERT_EQ(format->put_Height(kHeight), S_OK);
  ASSERT_EQ(format->put_FrameRate(25.0), S_OK);
  ASSERT_EQ(file->put_videoFormat(format.get()), S_OK);
  ASSERT_EQ(file->put_videoTracksCount(1), S_OK);
  // Comes after the put and before Create, so the two widths can be told apart in the file: kWidth
  // was read at the put, 32 is what the object says when encoding starts.
  ASSERT_EQ(format->put_Width(32), S_OK);
  ASSERT_EQ(Create(), S_OK);
  ASSERT_EQ(WriteVideoAt(0, 40), S_OK);
  const FlvFileView view = CloseAndRead();
  EXPECT_EQ(view.MetadataNumber("width"), kWidth);
  const std::vector<FlvTagView> tags = view.TagsOfType(9);
  ASSERT_EQ(tags.size(), 1u);
  // The data size reveals which width the encoder used. The 1 is the byte in front of the picture
  // that holds frame type and codec: a 32 by 16 I420 picture, for example, has 32 * 16 * 3 / 2 =
  // 768 bytes and would make a tag of 769.
  EXPECT_EQ(tags[0].dataSize, MediaObjects::I420Size(32, kHeight) + 1);
}

TEST_F(FormatPropertiesTest, FrameTransformIsTheVideoCodecs) {
  ComPtr<IUnknown> transform;
  ASSERT_EQ(file->get_VideoFrameTrasformFilter(transform.put()), S_OK);
  ComPtr<IVideoFrameTransform> typed;
  EXPECT_EQ(transform.QueryTo(typed), S_OK);

  // The override must be in place before the new object is made, as the first one has already got
  // hold of a video codec.
  const ClassOverride noVideoCodec(CLSID_VideoCodec, nullptr);
  ASSERT_TRUE(noVideoCodec.Active());
  file = CreateFile3();
  IUnknown* none = reinterpret_cast<IUnknown*>(1);
  // A missing codec is not reported as an error: the call succeeds and only the null pointer
  // tells.
  EXPECT_EQ(file->get_VideoFrameTrasformFilter(&none), S_OK);
  EXPECT_EQ(none, nullptr);
}

TEST_F(FormatPropertiesTest, ExtraDataIsNeverKept) {
  EXPECT_EQ(file->put_ExtraDataEnabled(VARIANT_TRUE), S_OK);
  // Starts as true so that reading false proves the getter wrote it, and that the put just before
  // had no effect despite its S_OK.
  VARIANT_BOOL enabled = VARIANT_TRUE;
  EXPECT_EQ(file->get_ExtraDataEnabled(&enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_FALSE);
  ComPtr<IUnknown> offered;
  ASSERT_EQ(file->get_availableVideoFormat(0, offered.put()), S_OK);
  // A real object is passed, so the null read back afterwards means that it was dropped, not that
  // nothing was given.
  EXPECT_EQ(file->put_ExtraData(offered.get()), S_OK);
  IUnknown* extra = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(file->get_ExtraData(&extra), S_OK);
  EXPECT_EQ(extra, nullptr);
}

}  // namespace
}  // namespace telo::test

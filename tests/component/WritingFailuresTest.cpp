// How writing fails: refused arguments and states, encoders that will not start or hand
// back the wrong thing, closing that meets a failure, and a second create.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/Expected.h"
#include "ClassOverride.h"
#include "FakeAudioCodec.h"
#include "FakeVideoCodec.h"
#include "MediaObjects.h"
#include "WritingFixture.h"

namespace telo::test {
namespace {

// A failure the fakes hand back on request. Create must pass it on unchanged, while CloseFile
// reports a failing stop as kFileAccessError instead.
constexpr HRESULT kCodecRefusal = static_cast<HRESULT>(0x80041234);
constexpr uint8_t kVideoTag = 9;

using WritingFailuresTest = WritingFixture;

// The folder in the path does not exist, so the file cannot be opened for writing. The object must
// then stay in status 0 and refuse frames, even though a video format and track were chosen, and
// CloseFile must still succeed with nothing open.
TEST_F(WritingFailuresTest, FileThatCannotBeCreatedFails) {
  ChooseVideo(25.0);
  const UniqueBstr path = UniqueBstr::Copy(Wide(std::string(TELO_SCRATCH_DIR) + "/no such folder/out.flv").c_str());
  EXPECT_EQ(file->CreateFileA(path.get()), kFileAccessError);
  EXPECT_EQ(TakeErrorDescription(), "File access error.");
  EXPECT_EQ(StatusOf(file.get()), 0);
  EXPECT_EQ(WriteVideoAt(0, 40), kInvalidOperation);
  EXPECT_EQ(file->CloseFile(), S_OK);
}

// The loop body ends by creating and closing a file, so the same checks run in round 0 on a new
// object and in round 1 on one that has been closed.
TEST_F(WritingFailuresTest, WritesWithoutAFileAreInvalidAndChangeNothing) {
  const ComPtr<IUnknown> sound = MediaObjects::Pcm(44100, 2, 16, std::vector<uint8_t>(400));
  const ComPtr<IUnknown> compressed = MediaObjects::Compressed({1, 2, 3}, 40, 1);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "before any file" : "after closing one");
    EXPECT_EQ(WriteVideoAt(0, 40), kInvalidOperation);
    EXPECT_EQ(TakeErrorDescription(), "Invalid operation.");
    EXPECT_EQ(file->WriteVideo(compressed.get()), kInvalidOperation);
    EXPECT_EQ(file->WriteAudio(sound.get()), kInvalidOperation);
    // Starts at -1 so that the 0.0 has to come from the call. The refused writes must not have
    // moved either position.
    double time = -1;
    EXPECT_EQ(file->get_videoCurrentTime(&time), S_OK);
    EXPECT_EQ(time, 0.0);
    EXPECT_EQ(file->get_audioCurrentTime(&time), S_OK);
    EXPECT_EQ(time, 0.0);
    // Needed in both rounds, because closing sets the track counts back to 0.
    ChooseVideo(25.0);
    ASSERT_EQ(Create(), S_OK);
    ASSERT_EQ(file->CloseFile(), S_OK);
  }
  // Each Create writes to the same output path, so this is the second round's file. It holds the
  // header and the metadata record but no media tag.
  EXPECT_EQ(Read().bytes.size(), kEmptyWrittenFileBytes);
}

// Null and COM objects of the wrong kind get the same answer: a format passed as a frame, or a
// picture passed as sound, fails like a null pointer. The size check at the end shows that none of
// them left bytes in the file.
TEST_F(WritingFailuresTest, ArgumentsThatAreNoMediaAreMemoryErrors) {
  ChooseVideo(25.0);
  ChooseAudio(44100);
  ASSERT_EQ(Create(), S_OK);
  EXPECT_EQ(file->WriteVideo(nullptr), kMemoryError);
  EXPECT_EQ(TakeErrorDescription(), "Memory error.");
  EXPECT_EQ(file->WriteAudio(nullptr), kMemoryError);
  ComPtr<IUnknown> format;
  ASSERT_EQ(file->get_availableVideoFormat(0, format.put()), S_OK);
  EXPECT_EQ(file->WriteVideo(format.get()), kMemoryError);
  EXPECT_EQ(file->WriteAudio(MediaObjects::Picture(kWidth, kHeight, 0, 40).get()), kMemoryError);
  EXPECT_EQ(CloseAndRead().bytes.size(), kEmptyWrittenFileBytes);
}

// Frames whose time cannot be placed are refused before anything is written.
TEST_F(WritingFailuresTest, FramesWithoutAPlaceOnTheTimeLineAreRefused) {
  // Both tracks of numbers matter here: NaN and infinity have no slot, and 1e15 is finite but
  // would fill 2.5e13 slots of 40 ms, far past what a 32-bit millisecond timestamp can count.
  ChooseVideo(25.0);
  ASSERT_EQ(Create(), S_OK);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(WriteVideoAt(nan, 40), kInvalidArgument);
  EXPECT_EQ(WriteVideoAt(0, infinity), kInvalidArgument);
  EXPECT_EQ(WriteVideoAt(0, 1e15), kInvalidArgument);
  // A compressed frame goes to the write position and moves it on by this number, so a NaN
  // accepted here would leave no usable position for the frames after it.
  EXPECT_EQ(file->WriteVideo(MediaObjects::Compressed({1}, nan, 1).get()), kInvalidArgument);
  double time = -1;
  EXPECT_EQ(file->get_videoCurrentTime(&time), S_OK);
  EXPECT_EQ(time, 0.0);
  EXPECT_EQ(CloseAndRead().bytes.size(), kEmptyWrittenFileBytes);
}

// An encoder that will not be configured or started fails the create with its own
// failure; what was made is closed by the next CloseFile.
TEST_F(WritingFailuresTest, EncoderThatWillNotStartFailsTheCreate) {
  // Each case names the one fake result to spoil, as a pointer to member. A null pointer leaves
  // that codec working, so the failure can be traced to a single step of the create.
  struct Case {
    const char* what;
    HRESULT FakeVideoCodec::*videoResult;
    HRESULT FakeAudioCodec::*audioResult;
  };
  for (const Case& c : {Case{"video format", &FakeVideoCodec::putFormatResult, nullptr},
                        Case{"video start", &FakeVideoCodec::startResult, nullptr},
                        Case{"audio target", nullptr, &FakeAudioCodec::targetResult},
                        Case{"audio mode", nullptr, &FakeAudioCodec::modeResult}}) {
    SCOPED_TRACE(c.what);
    const auto video = FakeVideoCodec::Make();
    const auto audio = FakeAudioCodec::Make();
    if (c.videoResult) video.get()->*c.videoResult = kCodecRefusal;
    if (c.audioResult) audio.get()->*c.audioResult = kCodecRefusal;
    // The overrides must be active before CreateFile3 makes the object that is to use the fakes.
    // The file the fixture already had is replaced for the same reason.
    const ClassOverride videoClass(CLSID_VideoCodec, static_cast<IVideoCodec*>(video.get()));
    const ClassOverride audioClass(CLSID_AudioCodec, static_cast<IAudioCodec*>(audio.get()));
    // If an override did not take hold, the library's own codec could serve the object and the
    // results below would say nothing about the fakes.
    ASSERT_TRUE(videoClass.Active() && audioClass.Active());
    file = CreateFile3();
    ChooseVideo(25.0);
    ChooseAudio(44100);
    EXPECT_EQ(Create(), kCodecRefusal);
    EXPECT_EQ(StatusOf(file.get()), 0);
    EXPECT_EQ(WriteVideoAt(0, 40), kInvalidOperation);
    EXPECT_EQ(file->CloseFile(), S_OK);
    // Read rather than CloseAndRead, since the file was closed just above. The failed create had
    // already opened it, and it still ends up as a well-formed file without media.
    const FlvFileView view = Read();
    EXPECT_TRUE(view.wellFormed);
    EXPECT_EQ(view.bytes.size(), kEmptyWrittenFileBytes);
    // Holds in all four cases: the video encoder is stopped once whether its own format or start
    // failed or the audio encoder was the one to refuse.
    EXPECT_EQ(video->stops, 1);
  }
}

// The fake encoder returns a sound object where a compressed frame is expected. The write must
// fail without counting a frame, so the duration stays 0 and no video tag appears.
TEST_F(WritingFailuresTest, EncodedObjectThatIsNoCompressedFrameIsOutOfRange) {
  const auto video = FakeVideoCodec::Make();
  video->output = MediaObjects::RawSound({1, 2, 3}, 0);
  const ClassOverride videoClass(CLSID_VideoCodec, static_cast<IVideoCodec*>(video.get()));
  ASSERT_TRUE(videoClass.Active());
  file = CreateFile3();
  ChooseVideo(25.0);
  ASSERT_EQ(Create(), S_OK);
  EXPECT_EQ(WriteVideoAt(0, 40), kIndexOutOfRange);
  EXPECT_EQ(TakeErrorDescription(), "Index out of range.");
  double duration = -1;
  EXPECT_EQ(file->get_videoDuration(&duration), S_OK);
  EXPECT_EQ(duration, 0.0);
  EXPECT_EQ(CloseAndRead().TagsOfType(kVideoTag).size(), 0u);
}

// Duration = frame count / frame rate, and 0 when there is no frame rate.
TEST_F(WritingFailuresTest, NoFrameRateGivesADurationOfZero) {
  // The first file has sound alone. Its 400 bytes are 100 stereo 16-bit samples, about 2.3 ms, yet
  // the duration stays 0 because it is counted in video frames.
  ChooseAudio(44100);
  ASSERT_EQ(Create(), S_OK);
  ASSERT_EQ(file->WriteAudio(MediaObjects::Pcm(44100, 2, 16, std::vector<uint8_t>(400)).get()), S_OK);
  EXPECT_EQ(CloseAndRead().MetadataNumber("duration"), 0.0);

  // No video format was ever chosen and closing cleared the audio track, so this file has no
  // tracks. Compressed frames are still accepted, since they need no encoder and no slot length.
  ASSERT_EQ(Create(), S_OK);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(file->WriteVideo(MediaObjects::Compressed({1, 2}, 40, 1).get()), S_OK);
  // Uncompressed frames have no slots to fill.
  EXPECT_EQ(WriteVideoAt(120, 40), kVideoFormatUnsupported);
  const FlvFileView view = CloseAndRead();
  EXPECT_EQ(view.TagsOfType(kVideoTag).size(), 3u);
  // Three frames over a rate of 0 must give 0, not infinity.
  EXPECT_EQ(view.MetadataNumber("duration"), 0.0);
}

// The file is complete and the object reset even when stopping the encoder fails.
TEST_F(WritingFailuresTest, CloseReportsAFailingStopAfterCompletingTheFile) {
  // The encoder starts normally and fails when stopped. Compressed frames are used so that the
  // fake need not produce output of its own.
  const auto video = FakeVideoCodec::Make();
  video->stopResult = kCodecRefusal;
  const ClassOverride videoClass(CLSID_VideoCodec, static_cast<IVideoCodec*>(video.get()));
  ASSERT_TRUE(videoClass.Active());
  file = CreateFile3();
  ChooseVideo(25.0);
  ASSERT_EQ(Create(), S_OK);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(file->WriteVideo(MediaObjects::Compressed({1, 2}, 40, 1).get()), S_OK);
  EXPECT_EQ(file->CloseFile(), kFileAccessError);
  EXPECT_EQ(TakeErrorDescription(), "File access error.");
  EXPECT_EQ(StatusOf(file.get()), 0);
  LONG tracks = -1;
  EXPECT_EQ(file->get_videoTracksCount(&tracks), S_OK);
  // ChooseVideo had set this to 1, so 0 shows that the reset ran despite the failure.
  EXPECT_EQ(tracks, 0);
  const FlvFileView view = Read();
  EXPECT_TRUE(view.wellFormed);
  // Five frames at 25 a second, 5 / 25 = 0.2, so the final record was written even though the
  // close reported an error.
  EXPECT_DOUBLE_EQ(view.MetadataNumber("duration"), 0.2);
  EXPECT_EQ(file->CloseFile(), S_OK);  // nothing left to close
}

// A second create completes and closes the file being written, then starts the new one
// with the same setup.
TEST_F(WritingFailuresTest, SecondCreateClosesTheFirstFile) {
  ChooseVideo(25.0);
  ChooseAudio(22050, 1);
  ASSERT_EQ(Create(), S_OK);
  for (int k = 0; k < 3; ++k) ASSERT_EQ(WriteVideoAt(k * 40.0, 40), S_OK);
  TempFile second("second.flv");
  const UniqueBstr path = UniqueBstr::Copy(second.WidePath().c_str());
  // Called directly because the fixture's Create would reuse the first file's path.
  ASSERT_EQ(file->CreateFileA(path.get()), S_OK);
  EXPECT_EQ(StatusOf(file.get()), 2);
  // The new file starts at position 0. Without the discontinuity mark a frame at 500 ms would also
  // fill the slots before it; with the mark it lands in slot 0 and the file has one tag.
  ASSERT_EQ(WriteVideoAt(500, 40, true), S_OK);
  ASSERT_EQ(file->CloseFile(), S_OK);

  const FlvFileView first = Read();
  EXPECT_TRUE(first.wellFormed);
  // Three frames at 25 a second, 3 / 25 = 0.12: the first file got its final record without a
  // CloseFile call.
  EXPECT_DOUBLE_EQ(first.MetadataNumber("duration"), 0.12);
  EXPECT_EQ(first.TimestampsOfType(kVideoTag), (std::vector<uint32_t>{0, 40, 80}));
  const FlvFileView next = FlvFileView::Parse(second.Read());
  EXPECT_TRUE(next.wellFormed);
  // Video 0x01 and audio 0x04 together. An explicit CloseFile would have cleared both track
  // counts; a second create keeps them, along with the chosen size.
  EXPECT_EQ(next.flags, 0x05);
  EXPECT_EQ(next.MetadataNumber("width"), kWidth);
  EXPECT_EQ(next.TimestampsOfType(kVideoTag), (std::vector<uint32_t>{0}));
}

}  // namespace
}  // namespace telo::test

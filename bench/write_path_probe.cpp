// One host process of the write benchmarks: registers the built modules, creates CFLVFile3
// through COM and writes a file from raw pictures and sound, as a host hands them over:
// each picture an UncompressedVideoFrame, 40 ms of sound after it. Prints its figures as
// key=value lines for bench_write_path; exits 1 with a message when something fails.
//   write_path_probe h263|avc PICTURES.yuv SOUND.pcm OUT.flv
// The settings are those bench_write_path gives ffmpeg: 320x240 at 25 fps, key frames
// every 2 s, the video bit rate below; sound 44.1 kHz stereo at 128 kbit/s.
#include <cstdio>
#include <memory>
#include <string>

#include "ComponentHost.h"
#include "Stopwatch.h"
#include "TeloMedia.h"
#include "platform/Text.h"

namespace telo::bench {
namespace {

constexpr LONG kWidth = 320;
constexpr LONG kHeight = 240;
constexpr double kFrameRate = 25.0;
constexpr size_t kPictureBytes = kWidth * kHeight * 3 / 2;
constexpr LONG kSampleRate = 44100;
constexpr size_t kSoundBytes = kSampleRate / 25 * 4;  // 40 ms, 16-bit stereo
constexpr LONG kOfferedMp3 = 2;
constexpr LONG kOfferedAac = 3;

struct Coding {
  LONG fourCC;
  LONG bitRate;
  LONG audioIndex;
};

Coding CodingOf(const std::string& name) {
  if (name == "h263") return {'H' | '2' << 8 | '6' << 16 | '3' << 24, 400000, kOfferedMp3};
  if (name == "avc") return {'A' | 'V' << 8 | 'C' << 16 | '1' << 24, 1000000, kOfferedAac};
  ThrowHResult(E_INVALIDARG);
}

void Print(const char* key, double value) { std::printf("%s=%.6f\n", key, value); }

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenInput(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) ThrowHResult(E_FAIL);
  return file;
}

template <typename I>
ComPtr<I> Make(REFCLSID clsid) {
  ComPtr<I> made;
  ThrowIfFailed(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(I), made.put_void()));
  return made;
}

void ChooseFormats(ITeloVideoFileTemplate& file, const Coding& coding) {
  ThrowIfFailed(file.put_videoTracksCount(1));
  ThrowIfFailed(file.put_audioTracksCount(1));
  LONG count = 0;
  ThrowIfFailed(file.get_availableVideoFormatsCount(&count));
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IUnknown> offered;
    ThrowIfFailed(file.get_availableVideoFormat(i, offered.put()));
    const auto video = offered.Query<IVideoFormat>();
    LONG fourCC = 0;
    ThrowIfFailed(video->get_FourCC(&fourCC));
    if (fourCC != coding.fourCC) continue;
    ThrowIfFailed(video->put_Width(kWidth));
    ThrowIfFailed(video->put_Height(kHeight));
    ThrowIfFailed(video->put_FrameRate(kFrameRate));
    ThrowIfFailed(video->put_BitRate(coding.bitRate));
    ThrowIfFailed(file.put_videoFormat(video.get()));
    break;
  }
  ComPtr<IUnknown> offered;
  ThrowIfFailed(file.get_availableAudioFormat(coding.audioIndex, offered.put()));
  const auto audio = offered.Query<IAudioFormat>();
  ThrowIfFailed(audio->put_SampleRate(kSampleRate));
  ThrowIfFailed(audio->put_Channels(2));
  ThrowIfFailed(audio->put_BitsPerSample(16));
  ThrowIfFailed(audio->put_BitRate(128000));
  ThrowIfFailed(file.put_audioFormat(audio.get()));
}

// A media object's buffer of `size` bytes, filled from the input; false at its end.
bool ReadInto(IMediaData& data, size_t size, std::FILE* input) {
  BYTE* buffer = nullptr;
  ThrowIfFailed(data.get_Buffer(&buffer));
  return buffer && std::fread(buffer, 1, size, input) == size;
}

ComPtr<IUncompressedVideoFrame> NewPicture(int64_t index) {
  auto picture = Make<IUncompressedVideoFrame>(CLSID_UncompressedVideoFrame);
  ThrowIfFailed(picture->put_ColorSpace(ColorSpace_I420));
  ThrowIfFailed(picture->put_Width(kWidth));
  ThrowIfFailed(picture->put_Height(kHeight));
  ThrowIfFailed(picture->AllocateBuffer(static_cast<LONG>(kPictureBytes)));
  ThrowIfFailed(picture->put_TimeStamp(index * 1000.0 / kFrameRate));
  ThrowIfFailed(picture->put_Duration(1000.0 / kFrameRate));
  return picture;
}

// A sound buffer: the 18-byte PCM WAVEFORMATEX, then 40 ms of samples.
ComPtr<IAudioData> NewSound() {
  auto sound = Make<IAudioData>(CLSID_AudioData);
  ThrowIfFailed(sound->AllocateBuffer(static_cast<LONG>(18 + kSoundBytes)));
  BYTE* header = nullptr;
  ThrowIfFailed(sound->get_Buffer(&header));
  const uint8_t pcm[18] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 0, 0};
  std::copy(pcm, pcm + 18, header);
  return sound;
}

int64_t WriteAll(ITeloVideoFileTemplate& file, std::FILE* pictures, std::FILE* sound) {
  int64_t written = 0;
  for (;; ++written) {
    const auto picture = NewPicture(written);
    if (!ReadInto(*picture.get(), kPictureBytes, pictures)) break;
    ThrowIfFailed(file.WriteVideo(picture.get()));
    const auto block = NewSound();
    BYTE* buffer = nullptr;
    ThrowIfFailed(block->get_Buffer(&buffer));
    if (std::fread(buffer + 18, 1, kSoundBytes, sound) == kSoundBytes) ThrowIfFailed(file.WriteAudio(block.get()));
  }
  return written;
}

int Run(const std::string& coding, const std::string& pictures, const std::string& sound, const std::string& out) {
  const ComponentHost host({TELO_SERVER_MODULE, TELO_MEDIALIB_MODULE});
  const ComPtr<ITeloVideoFileTemplate> file = host.CreateFileObject();
  ChooseFormats(*file.get(), CodingOf(coding));
  const File pictureFile = OpenInput(pictures), soundFile = OpenInput(sound);
  const OleString wide = AnsiToWide(out.data(), out.size());
  const UniqueBstr name = UniqueBstr::Copy(wide.c_str());
  const Stopwatch watch;
  ThrowIfFailed(file->CreateFileA(name.get()));
  const int64_t frames = WriteAll(*file.get(), pictureFile.get(), soundFile.get());
  ThrowIfFailed(file->CloseFile());
  Print("write_s", watch.Wall());
  Print("write_cpu_s", watch.Cpu());
  Print("frames", static_cast<double>(frames));
  return 0;
}

}  // namespace
}  // namespace telo::bench

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: write_path_probe h263|avc PICTURES.yuv SOUND.pcm OUT.flv\n");
    return 2;
  }
  try {
    return telo::bench::Run(argv[1], argv[2], argv[3], argv[4]);
  } catch (...) {
    std::fprintf(stderr, "write_path_probe: failed with 0x%08X\n",
                 static_cast<unsigned>(telo::CurrentExceptionToHResult()));
    return 1;
  }
}

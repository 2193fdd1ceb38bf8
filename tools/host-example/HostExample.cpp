// A host of TeloFLVFile3, as README.md shows one: register the servers, create CFLVFile3
// by its ProgID, open a file, read pictures and sound, seek, then write a new file and
// open that. Run as a test on both platforms (ctest: host_example).
//
//   host_example INPUT.flv OUTPUT.flv SERVER_MODULE MEDIALIB_MODULE
//
// Smart pointers are the repository's own (platform/Resources.h); any COM smart pointer
// does the same.
#include <cstdio>
#include <string>

#include "TeloFLVFile3.h"
#include "TeloMedia.h"
#include "platform/Resources.h"
#include "platform/Text.h"
#include "platform/win.h"

using telo::ComPtr;
using telo::UniqueBstr;

namespace {

constexpr LONG kI420 = 1;  // the media library's colour-space code (medialib/MediaLib.h)
constexpr LONG kWidth = 160, kHeight = 120;
constexpr double kFrameRate = 25.0;

bool Check(HRESULT hr, const char* call) {
  if (SUCCEEDED(hr)) return true;
  std::fprintf(stderr, "host_example: %s failed (HRESULT 0x%08lX)\n", call, static_cast<unsigned long>(hr));
  return false;
}

UniqueBstr Bstr(const std::string& text) {
  const telo::OleString wide = telo::AnsiToWide(text.data(), text.size());
  return UniqueBstr::CopyLength(wide.data(), static_cast<UINT>(wide.size()));
}

// What `regsvr32 MODULE` (entry "DllRegisterServer") and `regsvr32 /u MODULE` (entry
// "DllUnregisterServer") do. On Windows a host's installer registers once; natively the
// registry belongs to the process, so every run registers again.
bool CallEntry(const char* module, const char* name) {
  const HMODULE loaded = LoadLibraryA(module);
  if (!loaded) return Check(E_FAIL, module);
  using Entry = HRESULT(WINAPI*)();
  const auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(loaded, name)));
  return entry && Check(entry(), name);
}

// A server registered for this run only when nobody installed it, so that the registry is
// left as it was found.
class RunRegistration {
 public:
  RunRegistration(const char* module, const OLECHAR* progId) : m_module(module) {
    CLSID clsid{};
    m_registered = FAILED(CLSIDFromProgID(progId, &clsid));
    m_ok = !m_registered || CallEntry(module, "DllRegisterServer");
  }
  ~RunRegistration() {
    if (m_registered) CallEntry(m_module, "DllUnregisterServer");
  }
  RunRegistration(const RunRegistration&) = delete;
  RunRegistration& operator=(const RunRegistration&) = delete;
  bool Ok() const { return m_ok; }

 private:
  const char* m_module;
  bool m_registered = false;
  bool m_ok = true;
};

ComPtr<ITeloVideoFileTemplate> CreateFlvFile() {
  CLSID clsid{};
  ComPtr<ITeloVideoFileTemplate> file;
  if (Check(CLSIDFromProgID(OLESTR("TeloFLVFile3.TeloFLVFile3.1"), &clsid), "CLSIDFromProgID"))
    Check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITeloVideoFileTemplate, file.put_void()),
          "CoCreateInstance");
  return file;
}

// The time stamp of the next picture; -1 at the end.
double NextPictureTime(ITeloVideoFileTemplate* file) {
  ComPtr<IUnknown> frame;
  if (!Check(file->ReadVideo(frame.put()), "ReadVideo") || !frame) return -1;
  ComPtr<IMediaData> data;
  double time = -1;
  if (Check(frame->QueryInterface(IID_IMediaData, data.put_void()), "IMediaData")) data->get_TimeStamp(&time);
  return time;
}

// videoMs: the length of the file's video.
bool Read(ITeloVideoFileTemplate* file, const std::string& path, double& videoMs) {
  if (!Check(file->OpenFile(Bstr(path).get()), "OpenFile")) return false;
  double audioMs = 0;
  file->get_videoDuration(&videoMs);
  file->get_audioDuration(&audioMs);
  std::printf("opened %s: %.0f ms of video, %.0f ms of sound\n", path.c_str(), videoMs, audioMs);
  std::printf("first picture at %.0f ms\n", NextPictureTime(file));
  ComPtr<IUnknown> sound;
  if (!Check(file->ReadAudio(100.0, sound.put()), "ReadAudio")) return false;
  std::printf("sound: %s\n", sound ? "100 ms read" : "none");
  if (!Check(file->Seek(videoMs / 2), "Seek")) return false;
  std::printf("after Seek(%.0f): picture at %.0f ms\n", videoMs / 2, NextPictureTime(file));
  return Check(file->CloseFile(), "CloseFile");
}

// One grey picture of the media library's UncompressedVideoFrame class, growing lighter.
ComPtr<IUnknown> Picture(int index) {
  ComPtr<IUncompressedVideoFrame> frame;
  if (!Check(CoCreateInstance(CLSID_UncompressedVideoFrame, nullptr, CLSCTX_ALL, IID_IUncompressedVideoFrame,
                              frame.put_void()),
             "CoCreateInstance(UncompressedVideoFrame)"))
    return nullptr;
  const LONG luma = kWidth * kHeight, bytes = luma * 3 / 2;
  BYTE* buffer = nullptr;
  if (!Check(frame->AllocateBuffer(bytes), "AllocateBuffer") || !Check(frame->get_Buffer(&buffer), "Buffer"))
    return nullptr;
  for (LONG i = 0; i < bytes; ++i) buffer[i] = static_cast<BYTE>(i < luma ? 16 + 8 * index + i % kWidth / 4 : 128);
  frame->SetStride(0, kWidth);
  frame->SetStride(1, kWidth / 2);
  frame->SetStride(2, kWidth / 2);
  frame->put_ColorSpace(kI420);
  frame->put_Width(kWidth);
  frame->put_Height(kHeight);
  frame->put_TimeStamp(index * 1000.0 / kFrameRate);
  frame->put_Duration(1000.0 / kFrameRate);
  ComPtr<IUnknown> unknown;
  frame->QueryInterface(IID_IUnknown, unknown.put_void());
  return unknown;
}

// The first offered video format (H.263), then one second of pictures.
bool Write(ITeloVideoFileTemplate* file, const std::string& path) {
  file->put_videoTracksCount(1);
  file->put_audioTracksCount(0);
  ComPtr<IUnknown> offered;
  ComPtr<IVideoFormat> format;
  if (!Check(file->get_availableVideoFormat(0, offered.put()), "availableVideoFormat") || !offered ||
      !Check(offered->QueryInterface(IID_IVideoFormat, format.put_void()), "IVideoFormat"))
    return false;
  format->put_Width(kWidth);
  format->put_Height(kHeight);
  format->put_FrameRate(kFrameRate);
  format->put_BitRate(300000);
  if (!Check(file->put_videoFormat(format.get()), "videoFormat")) return false;
  if (!Check(file->CreateFileA(Bstr(path).get()), "CreateFileA")) return false;
  for (int i = 0; i < 25; ++i) {
    const ComPtr<IUnknown> picture = Picture(i);
    if (!picture || !Check(file->WriteVideo(picture.get()), "WriteVideo")) return false;
  }
  // CloseFile writes the final onMetaData record.
  if (!Check(file->CloseFile(), "CloseFile")) return false;
  std::printf("wrote %s: 25 pictures\n", path.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: host_example INPUT.flv OUTPUT.flv SERVER_MODULE MEDIALIB_MODULE\n", stderr);
    return 2;
  }
  if (FAILED(CoInitialize(nullptr))) return 1;
  bool ok = false;
  double inputMs = 0, writtenMs = 0;
  {
    const RunRegistration media(argv[4], OLESTR("TeloMedia.VideoCodec.1"));
    const RunRegistration server(argv[3], OLESTR("TeloFLVFile3.TeloFLVFile3.1"));
    ComPtr<ITeloVideoFileTemplate> file;
    if (media.Ok() && server.Ok()) file = CreateFlvFile();
    ok = file && Read(file.get(), argv[1], inputMs) && Write(file.get(), argv[2]) &&
         Read(file.get(), argv[2], writtenMs);
  }
  CoUninitialize();
  // 25 pictures at 25 per second.
  if (ok && (writtenMs < 999 || writtenMs > 1001)) {
    std::fprintf(stderr, "host_example: the written file holds %.0f ms of video, not 1000\n", writtenMs);
    ok = false;
  }
  return ok ? 0 : 1;
}

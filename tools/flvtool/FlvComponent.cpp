/*
 * Wraps the COM object that reads and writes FLV files, turning paths into BSTRs, failed calls
 * into exceptions and returned IUnknown pointers into typed ones. The constructor creates the
 * object and connects an event sink; a caller then opens or creates a file before working on it.
 * While Open runs, events come back through OnOpeningProgress, which moves the progress bar and
 * answers whether to cancel.
 */
#include "tools/flvtool/FlvComponent.h"

#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/FileAccess.h"
#include "tools/flvtool/Interrupt.h"
#include "tools/flvtool/ToolError.h"
#include "tools/flvtool/Utf8.h"

namespace telo::flvtool {
namespace {

UniqueBstr PathText(const std::string& path) {
  const OleString wide = Utf8ToWide(path);
  return UniqueBstr::CopyLength(wide.data(), static_cast<UINT>(wide.size()));
}

// Calls one property getter, given as a member pointer; the name only labels the error. Error info
// is cleared first, so that text left by an earlier call is not taken for this one's.
template <typename T, typename Getter>
T Read(ITeloVideoFileTemplate* file, Getter getter, const char* name) {
  T value{};
  ClearErrorInfo();
  CheckComCall((file->*getter)(&value), name);
  return value;
}

template <typename Interface>
ComPtr<Interface> FormatCopy(ITeloVideoFileTemplate* file,
                             HRESULT (STDMETHODCALLTYPE ITeloVideoFileTemplate::*getter)(IUnknown**),
                             const char* name) {
  ComPtr<IUnknown> copy;
  ClearErrorInfo();
  CheckComCall((file->*getter)(copy.put()), name);
  ComPtr<Interface> format;
  // A call that succeeds may still hand back null. The result is then a null format, which
  // VideoPictureSize and the file summary test for; an object without the wanted interface throws.
  if (copy) CheckComCall(copy.QueryTo(format), name);
  return format;
}

ComPtr<IMediaData> AsMediaData(const ComPtr<IUnknown>& object, const char* call) {
  ComPtr<IMediaData> data;
  // Null passes through as null, so a caller can tell that no object was delivered from a failure,
  // which throws.
  if (object) CheckComCall(object.QueryTo(data), call);
  return data;
}

}  // namespace

FlvComponent::FlvComponent() {
  CLSID clsid{};
  CheckComCall(CLSIDFromProgID(kProgId, &clsid), "CLSIDFromProgID(TeloFLVFile3.TeloFLVFile3.1)");
  // COM has to be initialized on this thread by now, or the creation fails.
  CheckComCall(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITeloVideoFileTemplate, m_file.put_void()),
               "CoCreateInstance(CFLVFile3)");
  // The callback captures this, so the wrapper must stay at one address for as long as the sink
  // can be called.
  m_sink = EventSink::Create([this](LONG percent) { return OnOpeningProgress(percent); });
  m_connection = std::make_unique<EventConnection>(m_file.get(), DIID__IFLVFile3Events, m_sink.get());
}

void FlvComponent::Open(const std::string& path) {
  // Checked first, so that an unreadable file is reported with the system's own reason.
  FileAccess::CheckReadable(path);
  UniqueBstr name = PathText(path);
  ProgressBar bar("opening ");
  // Points at a local, so it is cleared as soon as OpenFile returns, before the checks below can
  // throw.
  m_openingBar = &bar;
  ClearErrorInfo();
  const HRESULT hr = m_file->OpenFile(name.get());
  m_openingBar = nullptr;
  // A cancelled opening can come back as a failed hr, so the interrupt is looked at first;
  // otherwise Ctrl-C could be reported as a component error.
  Interrupt::Check("while opening");
  CheckComCall(hr, "OpenFile");
}

bool FlvComponent::OnOpeningProgress(LONG percent) {
  // A percent of 50 becomes 0.5. An event that arrives outside Open finds no bar.
  if (m_openingBar) m_openingBar->Update(percent / 100.0);
  return Interrupt::Requested();
}

void FlvComponent::Create(const std::string& path) {
  UniqueBstr name = PathText(path);
  ClearErrorInfo();
  CheckComCall(m_file->CreateFileA(name.get()), "CreateFileA");
  // A start that fails part-way still answers S_OK; Status tells.
  const LONG status = Status();
  if (status != 2) {
    // The call itself reported success, so E_FAIL is supplied as the result code.
    throw ToolError(ExitCode::kComponent,
                    "CreateFileA: the file was not started (Status " + std::to_string(status) + ")", E_FAIL);
  }
}

void FlvComponent::Close() {
  ClearErrorInfo();
  CheckComCall(m_file->CloseFile(), "CloseFile");
}

void FlvComponent::Seek(double ms) {
  ClearErrorInfo();
  CheckComCall(m_file->Seek(ms), "Seek");
}

ComPtr<IMediaData> FlvComponent::ReadVideo() {
  ComPtr<IUnknown> frame;
  ClearErrorInfo();
  CheckComCall(m_file->ReadVideo(frame.put()), "ReadVideo");
  return AsMediaData(frame, "ReadVideo");
}

ComPtr<IMediaData> FlvComponent::ReadAudio(double ms) {
  ComPtr<IUnknown> sound;
  ClearErrorInfo();
  CheckComCall(m_file->ReadAudio(ms, sound.put()), "ReadAudio");
  return AsMediaData(sound, "ReadAudio");
}

LONG FlvComponent::Status() const { return Read<LONG>(m_file.get(), &ITeloVideoFileTemplate::get_Status, "Status"); }
LONG FlvComponent::VideoTracks() const {
  return Read<LONG>(m_file.get(), &ITeloVideoFileTemplate::get_videoTracksCount, "videoTracksCount");
}
LONG FlvComponent::AudioTracks() const {
  return Read<LONG>(m_file.get(), &ITeloVideoFileTemplate::get_audioTracksCount, "audioTracksCount");
}
double FlvComponent::VideoTime() const {
  return Read<double>(m_file.get(), &ITeloVideoFileTemplate::get_videoCurrentTime, "videoCurrentTime");
}
double FlvComponent::AudioTime() const {
  return Read<double>(m_file.get(), &ITeloVideoFileTemplate::get_audioCurrentTime, "audioCurrentTime");
}
double FlvComponent::VideoDuration() const {
  return Read<double>(m_file.get(), &ITeloVideoFileTemplate::get_videoDuration, "videoDuration");
}
double FlvComponent::AudioDuration() const {
  return Read<double>(m_file.get(), &ITeloVideoFileTemplate::get_audioDuration, "audioDuration");
}

ComPtr<IVideoFormat> FlvComponent::VideoFormat() const {
  return FormatCopy<IVideoFormat>(m_file.get(), &ITeloVideoFileTemplate::get_videoFormat, "videoFormat");
}

ComPtr<IAudioFormat> FlvComponent::AudioFormat() const {
  return FormatCopy<IAudioFormat>(m_file.get(), &ITeloVideoFileTemplate::get_audioFormat, "audioFormat");
}

std::vector<DamagedStretch> FlvComponent::Damaged() const {
  ComPtr<ITeloFLVFileEx> extension;
  CheckComCall(m_file.QueryTo(extension), "QueryInterface(ITeloFLVFileEx)");
  LONG count = 0;
  ClearErrorInfo();
  CheckComCall(extension->get_DamagedCount(&count), "DamagedCount");
  std::vector<DamagedStretch> stretches;
  for (LONG i = 0; i < count; ++i) {
    // The interface passes both as doubles, which hold whole numbers exactly up to 2^53.
    double offset = 0.0, bytes = 0.0;
    CheckComCall(extension->GetDamaged(i, &offset, &bytes), "GetDamaged");
    stretches.push_back({static_cast<uint64_t>(offset), static_cast<uint64_t>(bytes)});
  }
  return stretches;
}

void FlvComponent::IndexKeyframes() {
  ComPtr<ITeloFLVFileOptions> options;
  CheckComCall(m_file.QueryTo(options), "QueryInterface(ITeloFLVFileOptions)");
  ClearErrorInfo();
  CheckComCall(options->put_KeyframeIndex(VARIANT_TRUE), "KeyframeIndex");
}

PictureSize FlvComponent::VideoPictureSize() const {
  // Without a video format the size keeps its default values.
  PictureSize size;
  if (const ComPtr<IVideoFormat> format = VideoFormat()) {
    CheckComCall(format->get_Width(&size.width), "IVideoFormat::get_Width");
    CheckComCall(format->get_Height(&size.height), "IVideoFormat::get_Height");
  }
  return size;
}

}  // namespace telo::flvtool

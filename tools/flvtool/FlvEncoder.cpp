/*
 * Sets up the component for one FLV file and feeds it frames. The constructor sets the track
 * counts, picks one offered format per stream, fills in its details and hands it back, and only
 * then creates the file. ChooseVideoFormat also fixes the picture duration that WritePicture
 * stamps on each frame, while WriteSamples relies on the audio description kept by the
 * constructor. The component is held by reference, so it must outlive the encoder. FourCCCode and
 * FourCCText convert between codec names and their packed numbers.
 */
#include "tools/flvtool/FlvEncoder.h"

#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/MediaObjects.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

// Fetches one entry of the component's format list through the getter passed in and asks it for
// the wanted interface. An empty entry, or one without that interface, comes back as null, which
// both callers skip; a failed getter call throws.
template <typename Interface>
ComPtr<Interface> Offered(ITeloVideoFileTemplate* file,
                          HRESULT (STDMETHODCALLTYPE ITeloVideoFileTemplate::*get)(LONG, IUnknown**), LONG index,
                          const char* call) {
  ComPtr<IUnknown> offered;
  // Error information outlasts the call that set it, so it is cleared first; a message found
  // afterwards then belongs to this call.
  ClearErrorInfo();
  CheckComCall((file->*get)(index, offered.put()), call);
  ComPtr<Interface> format;
  if (offered) offered.QueryTo(format);
  return format;
}

constexpr LONG kRawAacTag = 255;  // the wave format tag the component's AAC format carries

// MP3: an MP3 format object; AAC: a format whose tag is raw AAC's (255).
bool IsFormatFor(IAudioFormat& format, SoundCoding coding) {
  // Only the MP3 interface is asked for here; sample and bit rates don't matter yet, because
  // ChooseAudioFormat overwrites them.
  if (coding == SoundCoding::Mp3) {
    ComPtr<IMp3AudioFormat> mp3;
    return SUCCEEDED(format.QueryInterface(IID_IMp3AudioFormat, mp3.put_void())) && mp3;
  }
  ComPtr<IAudioFormatTag> tagged;
  LONG tag = 0;
  return SUCCEEDED(format.QueryInterface(IID_IAudioFormatTag, tagged.put_void())) && tagged &&
         SUCCEEDED(tagged->get_FormatTag(&tag)) && tag == kRawAacTag;
}

}  // namespace

// Missing characters become spaces and those past the fourth are ignored: "VP6" is packed as
// 0x20365056, with 'V' (0x56) lowest.
LONG FourCCCode(const std::string& text) {
  uint32_t code = 0;
  for (size_t i = 0; i < 4; ++i)
    code |= uint32_t{i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{' '}} << (8 * i);
  return static_cast<LONG>(code);
}

// Bytes outside printable ASCII turn into '?', so the text is fit for a message but does not
// always convert back to the same code.
std::string FourCCText(LONG code) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(static_cast<uint32_t>(code) >> (8 * i));
    text.push_back(c >= 0x20 && c < 0x7F ? c : '?');
  }
  return text;
}

FlvEncoder::FlvEncoder(FlvComponent& component, const std::string& path, const std::optional<VideoStreamInfo>& video,
                       const std::optional<AudioStreamInfo>& audio, const EncodeSettings& settings)
    : m_component(component), m_audio(audio) {
  ITeloVideoFileTemplate* file = component.Get();
  // A missing stream is set to 0 tracks explicitly, and its format is never chosen.
  CheckComCall(file->put_videoTracksCount(video ? 1 : 0), "videoTracksCount");
  CheckComCall(file->put_audioTracksCount(audio ? 1 : 0), "audioTracksCount");
  if (video) ChooseVideoFormat(*video, settings);
  if (audio) ChooseAudioFormat(*audio, settings);
  component.Create(path);
}

void FlvEncoder::ChooseVideoFormat(const VideoStreamInfo& video, const EncodeSettings& settings) {
  ITeloVideoFileTemplate* file = m_component.Get();
  LONG count = 0;
  CheckComCall(file->get_availableVideoFormatsCount(&count), "availableVideoFormatsCount");
  // Matching is on the exact packed code, so the letter case of the setting counts.
  const LONG wanted = FourCCCode(settings.fourCC);
  std::string offeredList;
  for (LONG i = 0; i < count; ++i) {
    auto format = Offered<IVideoFormat>(file, &ITeloVideoFileTemplate::get_availableVideoFormat, i,
                                        "availableVideoFormat");
    LONG fourCC = 0;
    if (!format || FAILED(format->get_FourCC(&fourCC))) continue;
    // Each readable code is collected before the comparison, so the error below can list what was
    // on offer.
    offeredList += (offeredList.empty() ? "" : ", ") + FourCCText(fourCC);
    if (fourCC != wanted) continue;
    // Each picture lasts as long as in its source; the component fills its own frame slots.
    m_pictureDuration = 1000.0 / video.frameRate;
    // A setting of 0 or less means the source's rate. With a 25 fps source and a setting of 12.5,
    // pictures still last 40 ms but the format says 12.5.
    m_frameRate = settings.frameRate > 0 ? settings.frameRate : video.frameRate;
    CheckComCall(format->put_Width(video.width), "IVideoFormat::put_Width");
    CheckComCall(format->put_Height(video.height), "IVideoFormat::put_Height");
    CheckComCall(format->put_FrameRate(m_frameRate), "IVideoFormat::put_FrameRate");
    CheckComCall(format->put_BitRate(static_cast<LONG>(settings.videoBitRate)), "IVideoFormat::put_BitRate");
    // The format is handed over only once all its values are set; the first match ends the search.
    CheckComCall(file->put_videoFormat(format.get()), "videoFormat");
    return;
  }
  // Reached when no entry matched, including when the component offers no formats at all.
  ThrowUsage("the component does not offer " + settings.fourCC + " video here (offered: " + offeredList +
             "; VP6 needs an installed Video for Windows codec)");
}

void FlvEncoder::ChooseAudioFormat(const AudioStreamInfo& audio, const EncodeSettings& settings) {
  ITeloVideoFileTemplate* file = m_component.Get();
  LONG count = 0;
  CheckComCall(file->get_availableAudioFormatsCount(&count), "availableAudioFormatsCount");
  for (LONG i = 0; i < count; ++i) {
    auto format = Offered<IAudioFormat>(file, &ITeloVideoFileTemplate::get_availableAudioFormat, i,
                                        "availableAudioFormat");
    if (!format || !IsFormatFor(*format.get(), settings.sound)) continue;
    CheckComCall(format->put_SampleRate(audio.sampleRate), "IAudioFormat::put_SampleRate");
    CheckComCall(format->put_Channels(audio.channels), "IAudioFormat::put_Channels");
    // Fixed at 16 bits because WriteSamples passes int16_t samples.
    CheckComCall(format->put_BitsPerSample(16), "IAudioFormat::put_BitsPerSample");
    CheckComCall(format->put_BitRate(static_cast<LONG>(settings.audioBitRate)), "IAudioFormat::put_BitRate");
    CheckComCall(file->put_audioFormat(format.get()), "audioFormat");
    return;
  }
  throw ToolError(ExitCode::kComponent, settings.sound == SoundCoding::Aac ? "the component offers no AAC audio format"
                                                                          : "the component offers no MP3 audio format");
}

// The caller supplies the start time; the duration is the same for each picture, so uneven spacing
// shows only in timeMs.
void FlvEncoder::WritePicture(const I420Picture& picture, double timeMs) {
  auto frame = MediaObjects::Picture(picture, timeMs, m_pictureDuration);
  ClearErrorInfo();
  CheckComCall(m_component->WriteVideo(frame.get()), "WriteVideo");
}

void FlvEncoder::WriteSamples(const std::vector<int16_t>& samples, double timeMs) {
  // Sound for a file without an audio track is dropped quietly, as is an empty batch. The size
  // passed on counts single values, not sample frames: one second of 44100 Hz stereo is 88200.
  if (!m_audio || samples.empty()) return;
  auto sound = MediaObjects::Sound(samples.data(), samples.size(), m_audio->sampleRate, m_audio->channels, timeMs);
  ClearErrorInfo();
  CheckComCall(m_component->WriteAudio(sound.get()), "WriteAudio");
}

void FlvEncoder::Close() { m_component.Close(); }

}  // namespace telo::flvtool

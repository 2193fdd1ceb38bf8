// Writing FLV files: the file's beginning with a provisional onMetaData record, video on a
// constant-rate time line (or compressed frames as they come), MP3 audio tags, and the
// record rewritten in place at closing.
#include <cmath>
#include <cstring>

#include "component/CFLVFile3.h"
#include "component/ComponentLock.h"
#include "component/EncodedAudioPayload.h"
#include "component/FlvTagWriter.h"
#include "component/FourCC.h"
#include "media/MediaClass.h"
#include "component/MetadataRecord.h"
#include "component/PcmFormat.h"
#include "component/ReportHResult.h"
#include "component/SafeMath.h"
#include "format/CFLV_AudioData.h"
#include "format/CFLV_Header.h"
#include "format/CFLV_VideoData.h"
#include "server/ErrorReporting.h"

namespace telo::component {

namespace {

// Rows of the error table.
constexpr int32_t kMemoryError = 2;
constexpr int32_t kFileAccessError = 3;
constexpr int32_t kVideoFormatUnsupported = 5;
constexpr int32_t kAudioFormatUnsupported = 6;
constexpr int32_t kInvalidOperation = 7;
constexpr int32_t kInvalidArgument = 8;
constexpr int32_t kIndexOutOfRange = 10;

constexpr int32_t kStatusWriting = 2;
constexpr int32_t kVp6CodecId = 4;
constexpr int32_t kH263CodecId = 2;

// A failure that names its row of the error table.
class WriteError {
 public:
  explicit WriteError(int32_t number) noexcept : m_number(number) {}
  int32_t Number() const noexcept { return m_number; }

 private:
  int32_t m_number;
};

// Running out of memory is a memory error; any other failure keeps its own HRESULT.
HRESULT ReportCurrentFailure() noexcept {
  try {
    throw;
  } catch (const WriteError& e) {
    return server::ReportError(e.Number());
  } catch (...) {
    const HRESULT hr = CurrentExceptionToHResult();
    return hr == E_OUTOFMEMORY ? server::ReportError(kMemoryError) : ReportHResult(hr);
  }
}

// FLV frame types: the codec's 1 (key) and 2 (inter) as they are, 0 as a key frame,
// anything else as a disposable inter frame.
int32_t FrameTypeFor(int32_t keyFlag) noexcept {
  if (keyFlag == 0 || keyFlag == 1) return 1;
  return keyFlag == 2 ? 2 : 3;
}

// VP6 tags lead with the adjustment byte (0: no cropping). Sizes no tag can hold give an
// empty block, which the caller reports as a failed tag write.
HeapBlock Vp6Payload(const BYTE* bytes, LONG size) {
  HeapBlock block;
  const size_t length = bytes && size > 0 ? static_cast<size_t>(size) : 0;
  if (length >= static_cast<size_t>(CFLV_TemplateData::kMaxDataSize)) return block;
  if (!block.Allocate(length + 1)) throw WriteError(kMemoryError);
  block.get()[0] = 0;
  if (length) std::memcpy(block.get() + 1, bytes, length);
  return block;
}

}  // namespace

// What the host set up for the file to come, which closing a file resets.
struct CFLVFile3::WriteSetup {
  int32_t videoTracksCount, audioTracksCount, width, height, videoBitrate;
  double frameRate;
  int32_t sampleRate, channels, bitsPerSample, audioBitrate;
};

struct CFLVFile3::FrameTimes {
  bool discontinuity;
  double time;
  double duration;
};

HRESULT CFLVFile3::CreateFileA(BSTR fileName) {
  const ComponentLock lock(m_mutex.get());
  if (m_outputStream || m_inputStream) CloseKeepingSetup();
  try {
    StartFile(fileName);
    if (m_videoTracksCount > 0) StartVideoEncoder();
    if (m_audioTracksCount > 0) StartAudioEncoder();
    m_status = kStatusWriting;
    return S_OK;
  } catch (...) {
    return ReportCurrentFailure();
  }
}

// A file still open is completed and closed first; the new file gets the setup the host
// made for it, not the reset values closing leaves.
void CFLVFile3::CloseKeepingSetup() {
  const WriteSetup setup{m_videoTracksCount, m_audioTracksCount, m_width,    m_height,        m_videoBitrate,
                         m_frameRate,        m_sampleRate,       m_channels, m_bitsPerSample, m_audioBitrate};
  Self()->CloseFile();
  m_videoTracksCount = setup.videoTracksCount;
  m_audioTracksCount = setup.audioTracksCount;
  m_width = setup.width;
  m_height = setup.height;
  m_videoBitrate = setup.videoBitrate;
  m_frameRate = setup.frameRate;
  m_sampleRate = setup.sampleRate;
  m_channels = setup.channels;
  m_bitsPerSample = setup.bitsPerSample;
  m_audioBitrate = setup.audioBitrate;
}

// The header, the first previous-tag size and the provisional record (duration 0).
void CFLVFile3::StartFile(BSTR fileName) {
  m_outputStream = std::make_unique<CFlashOutputStream>(fileName);
  if (!m_outputStream->IsOpen()) {
    m_outputStream.reset();
    throw WriteError(kFileAccessError);
  }
  CFLV_Header header;
  header.HasVideo = m_videoTracksCount > 0;
  header.HasAudio = m_audioTracksCount > 0;
  bool written = header.Write(*m_outputStream);
  written = m_outputStream->WriteField(0u, FLV_UI32, 0) && written;
  m_videoFrameCount = 0;
  m_metadataTagPosition = static_cast<int32_t>(static_cast<uint32_t>(m_outputStream->Position));
  written = WriteMetadataTag() && written;
  if (!written) throw WriteError(kFileAccessError);
}

void CFLVFile3::StartVideoEncoder() {
  if (WritesVp6()) {
    if (!m_externalCodec) throw WriteError(kVideoFormatUnsupported);
    ThrowIfFailed(m_externalCodec->put_videoFormat(m_videoFormat.get()));
    ThrowIfFailed(m_externalCodec->StartEncoder());
    // A compressor that refuses the format starts nothing and still answers S_OK.
    LONG state = 0;
    ThrowIfFailed(m_externalCodec->get_Status(&state));
    if (state != kStatusWriting) throw WriteError(kVideoFormatUnsupported);
    return;
  }
  if (!m_videoCodec) throw WriteError(kVideoFormatUnsupported);
  ThrowIfFailed(m_videoCodec->put_Format(m_videoFormat.get()));
  ThrowIfFailed(m_videoCodec->StartEncoding());
}

void CFLVFile3::StartAudioEncoder() {
  if (!m_audioCodec) throw WriteError(kAudioFormatUnsupported);
  ThrowIfFailed(m_audioCodec->put_TargetFormat(m_audioFormat.get()));
  ThrowIfFailed(m_audioCodec->put_Mode(AudioMode_Encoding));
}

bool CFLVFile3::WritesVp6() const noexcept { return IsVp6(m_videoFourCC); }

bool CFLVFile3::WriteMetadataTag() {
  MetadataRecord record;
  record.durationSeconds = Quotient(m_videoFrameCount, m_frameRate);
  record.width = m_width;
  record.height = m_height;
  record.videoDataRate = m_videoBitrate;
  record.frameRate = m_frameRate;
  record.videoCodecId = WritesVp6() ? kVp6CodecId : kH263CodecId;
  record.audioDataRate = m_audioBitrate;
  return FlvTagWriter(*m_outputStream).Write(record.Build(), FlvTagWriter::kScriptTag, 0.0);
}

bool CFLVFile3::WriteVideoTag(const BYTE* payload, int32_t length, int32_t keyFlag, double time) {
  auto body = std::make_unique<CFLV_VideoData>();
  if (payload) body->AttachPayload(payload, length);
  body->FrameType = FrameTypeFor(keyFlag);
  body->CodecId = WritesVp6() ? kVp6CodecId : kH263CodecId;
  return FlvTagWriter(*m_outputStream).Write(std::move(body), FlvTagWriter::kVideoTag, time);
}

// An empty payload writes no tag and counts as written.
bool CFLVFile3::WriteAudioTag(const BYTE* payload, int32_t length, double time) {
  if (length < 1) return true;
  auto body = std::make_unique<CFLV_AudioData>();
  switch (static_cast<int16_t>(m_audioFormatTag)) {
    case 1: body->SoundFormat = 0; break;
    case 2: body->SoundFormat = 1; break;
    default: body->SoundFormat = 2; break;
  }
  body->SetSampleRate(m_sampleRate);
  if (m_bitsPerSample == 8) body->SoundSize = 0;
  if (m_channels == 1) body->SoundType = 0;
  if (payload) body->AttachPayload(payload, length);
  return FlvTagWriter(*m_outputStream).Write(std::move(body), FlvTagWriter::kAudioTag, time);
}

HRESULT CFLVFile3::WriteVideo(IUnknown* pVideo) {
  if (!pVideo) return server::ReportError(kMemoryError);
  const ComponentLock lock(m_mutex.get());
  return server::ReportError(WriteVideoFrame(*pVideo));
}

int32_t CFLVFile3::WriteVideoFrame(IUnknown& video) noexcept {
  if (m_status != kStatusWriting) return kInvalidOperation;
  ComPtr<IMediaData> frame;
  if (FAILED(video.QueryInterface(IID_IMediaData, frame.put_void())) || !frame) return kMemoryError;
  try {
    LONG mediaType = 0;
    FrameTimes times{};
    VARIANT_BOOL discontinuity = 0;
    ThrowIfFailed(frame->get_MediaType(&mediaType));
    ThrowIfFailed(frame->get_Discontinuity(&discontinuity));
    ThrowIfFailed(frame->get_TimeStamp(&times.time));
    ThrowIfFailed(frame->get_Duration(&times.duration));
    times.discontinuity = discontinuity != 0;
    const bool written = mediaType == MediaType_CompressedVideo ? WriteCompressedFrame(*frame.get(), times.duration)
                                                                : WriteUncompressedFrame(*frame.get(), times);
    m_videoDuration = m_videoCurrentTime;
    m_videoFrameCount = m_videoReadIndex;
    return written ? 0 : kFileAccessError;
  } catch (const WriteError& e) {
    return e.Number();
  } catch (...) {
    return kFileAccessError;
  }
}

// Written as it comes, at the write position; its own time and mark are not used.
bool CFLVFile3::WriteCompressedFrame(IMediaData& frame, double duration) {
  if (!std::isfinite(duration)) throw WriteError(kInvalidArgument);
  ComPtr<ICompressedVideoFrame> compressed;
  if (FAILED(frame.QueryInterface(IID_ICompressedVideoFrame, compressed.put_void())) || !compressed) return true;
  BYTE* bytes = nullptr;
  LONG size = 0;
  LONG keyFlag = 0;
  ThrowIfFailed(compressed->get_Buffer(&bytes));
  ThrowIfFailed(compressed->get_DataSize(&size));
  ThrowIfFailed(compressed->get_KeyFrame(&keyFlag));
  const bool written = WriteVideoTag(bytes, size, keyFlag, m_videoCurrentTime);
  m_videoCurrentTime += duration;
  m_videoReadIndex += 1;
  return written;
}

// Fills every frame slot from the write position on that starts before the frame ends,
// each by its own encoding call. Slot times come from the slot count, never accumulated.
bool CFLVFile3::WriteUncompressedFrame(IMediaData& frame, const FrameTimes& times) {
  if (!(m_frameRate > 0.0) || !std::isfinite(m_frameRate)) throw WriteError(kVideoFormatUnsupported);
  if (!std::isfinite(times.time) || !std::isfinite(times.duration)) throw WriteError(kInvalidArgument);
  if (WritesVp6() ? !m_externalCodec : !m_videoCodec) throw WriteError(kVideoFormatUnsupported);
  const double offset = times.discontinuity ? times.time - m_videoCurrentTime : m_videoTimeOffset;
  const double end = times.time - offset + times.duration;
  // The slot count must stay within its 32 bits.
  if (end * m_frameRate / 1000.0 >= static_cast<double>(INT32_MAX - 1)) throw WriteError(kInvalidArgument);
  m_videoTimeOffset = offset;
  while (end > m_videoCurrentTime) {
    const ComPtr<IUnknown> encoded = EncodeSlot(frame);
    if (encoded && !WriteEncodedFrame(*encoded.get())) return false;
    m_videoReadIndex += 1;
    m_videoCurrentTime = m_videoReadIndex * 1000.0 / m_frameRate;
  }
  return true;
}

// The encoded frame for one slot, or null when the encoder holds it back.
ComPtr<IUnknown> CFLVFile3::EncodeSlot(IMediaData& frame) {
  ComPtr<IUnknown> encoded;
  if (WritesVp6()) {
    // A frame the compressor fails on leaves its slot empty.
    m_externalCodec->EncodeFrame(0, &frame, encoded.put());
    return encoded;
  }
  ThrowIfFailed(m_videoCodec->PushFrame(0, &frame));
  ThrowIfFailed(m_videoCodec->PopFrame(encoded.put()));
  return encoded;
}

bool CFLVFile3::WriteEncodedFrame(IUnknown& encoded) {
  ComPtr<ICompressedVideoFrame> compressed;
  if (FAILED(encoded.QueryInterface(IID_ICompressedVideoFrame, compressed.put_void())) || !compressed)
    throw WriteError(kIndexOutOfRange);
  BYTE* bytes = nullptr;
  LONG size = 0;
  LONG keyFlag = 0;
  ThrowIfFailed(compressed->get_Buffer(&bytes));
  ThrowIfFailed(compressed->get_DataSize(&size));
  ThrowIfFailed(compressed->get_KeyFrame(&keyFlag));
  if (!WritesVp6()) return WriteVideoTag(bytes, size, keyFlag, m_videoCurrentTime);
  const HeapBlock payload = Vp6Payload(bytes, size);
  if (!payload.get()) return false;
  // The external codec marks key frames 1 and every other frame 0, which as a tag's flag
  // would make it a key frame too: players and our own seeking would start decoding there.
  const int32_t frameType = keyFlag == 1 ? 1 : 2;
  return WriteVideoTag(payload.get(), static_cast<int32_t>(payload.size()), frameType, m_videoCurrentTime);
}

HRESULT CFLVFile3::WriteAudio(IUnknown* pAudio) {
  if (!pAudio) return server::ReportError(kMemoryError);
  const ComponentLock lock(m_mutex.get());
  return server::ReportError(WriteAudioObject(*pAudio));
}

int32_t CFLVFile3::WriteAudioObject(IUnknown& audio) noexcept {
  if (m_status != kStatusWriting) return kInvalidOperation;
  ComPtr<IAudioData> input;
  if (FAILED(audio.QueryInterface(IID_IAudioData, input.put_void())) || !input) return kMemoryError;
  if (!m_audioCodec) return kFileAccessError;
  try {
    ComPtr<IUnknown> output;
    ThrowIfFailed(m_audioCodec->Convert(input.get(), output.put()));
    // An encoder that keeps everything back for now hands out nothing.
    if (!output) return 0;
    ComPtr<IMediaData> encoded;
    ThrowIfFailed(output.QueryTo(encoded));
    BYTE* buffer = nullptr;
    LONG size = 0;
    double duration = 0.0;
    ThrowIfFailed(encoded->get_Buffer(&buffer));
    ThrowIfFailed(encoded->get_DataSize(&size));
    ThrowIfFailed(encoded->get_Duration(&duration));
    if (!std::isfinite(duration)) return kFileAccessError;
    const EncodedAudioPayload payload = EncodedAudioPayload::Locate(buffer, size);
    const bool written = WriteAudioTag(payload.data, payload.length, m_audioCurrentTime);
    m_audioReadIndex += 1;
    m_audioCurrentTime += duration;
    m_audioDuration = m_audioCurrentTime;
    return written ? 0 : kFileAccessError;
  } catch (...) {
    return kFileAccessError;
  }
}

// An MP3 encoder holds the last frames of the sound back; they go out as the file's last
// audio tag, fed by an input without samples. A media library without the finishing mode
// refuses it and nothing changes.
int32_t CFLVFile3::FinishAudio() noexcept {
  if (m_status != kStatusWriting || m_audioTracksCount < 1 || !m_audioCodec) return 0;
  if (FAILED(m_audioCodec->put_Mode(AudioMode_Finishing))) return 0;
  try {
    const PcmDescription pcm{m_sampleRate > 0 ? m_sampleRate : 44100, m_channels == 1 ? 1 : 2,
                             m_bitsPerSample == 8 ? 8 : 16, 0};
    PcmFormat::Header header;
    const size_t length = PcmFormat::Build(pcm, header);
    auto empty = MediaClass(CLSID_AudioData).Make<IAudioData>();
    ThrowIfFailed(empty->AllocateBuffer(static_cast<LONG>(length)));
    BYTE* buffer = nullptr;
    ThrowIfFailed(empty->get_Buffer(&buffer));
    if (!buffer) return kMemoryError;
    std::memcpy(buffer, header.data(), length);
    return WriteAudioObject(*empty.get());
  } catch (...) {
    return CurrentExceptionToHResult() == E_OUTOFMEMORY ? kMemoryError : kFileAccessError;
  }
}

// The record with its final values overwrites the provisional one; the file is closed and
// the encoder stopped whatever fails on the way, and the first failure is the answer.
int32_t CFLVFile3::CloseOutput() noexcept {
  if (!m_outputStream) return 0;
  int32_t failure = FinishAudio();
  try {
    m_outputStream->Seek(m_metadataTagPosition);
    if (!WriteMetadataTag() && failure == 0) failure = kFileAccessError;
  } catch (...) {
    if (failure == 0) failure = CurrentExceptionToHResult() == E_OUTOFMEMORY ? kMemoryError : kFileAccessError;
  }
  m_outputStream.reset();
  if (m_videoCodec && FAILED(m_videoCodec->StopEncoding()) && failure == 0) failure = kFileAccessError;
  return failure;
}

}  // namespace telo::component

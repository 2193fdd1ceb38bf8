#include "codec/VfwCompressor.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "codec/CodecErrors.h"
#include "codec/MediaCalls.h"
#include "codec/VfwFormats.h"

namespace telo::codec {
namespace {

constexpr LONG kAnnouncedFrameCount = 0x0FFFFFFF;
// Each result's buffer has this much room beyond the size the codec announced.
constexpr LONG kResultSlack = 1024;
constexpr LRESULT kMaxFrameBytes = 0x7FFFFFFF - kResultSlack;
// A longer output format than this is no format a codec means.
constexpr uint64_t kMaxFormatBytes = 1 << 20;

// The library may keep no state for the codec, and then refuses to hand any out.
void SendCodecState(const CodecSession& session, ICodecVideoFormat* format) {
  UniqueSafeArray state;
  if (FAILED(format->get_CodecState(state.put())) || !state.get()) return;
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(state.get(), 1, &lower)) || FAILED(SafeArrayGetUBound(state.get(), 1, &upper)))
    return;
  const int64_t count = int64_t{upper} - lower + 1;
  void* bytes = nullptr;
  if (count < 1 || FAILED(SafeArrayAccessData(state.get(), &bytes))) return;
  ICSendMessage(session.hic.get(), ICM_SETSTATE, reinterpret_cast<DWORD_PTR>(bytes), static_cast<DWORD_PTR>(count));
  SafeArrayUnaccessData(state.get());
}

// The frame in the object's format. What the transform answers does not matter, what it
// hands back does.
ComPtr<IMediaData> Converted(IVideoFrameTransform* transform, IUnknown* video) {
  ComPtr<IUnknown> converted;
  static_cast<void>(transform->Transform(video, converted.put()));
  ComPtr<IMediaData> frame;
  if (!converted || FAILED(converted.QueryTo(frame)) || !frame) ThrowCodecError(kErrorNoObject);
  return frame;
}

}  // namespace

void VfwCompressor::Start(CodecSession& session, ICodecVideoFormat* format) {
  Stop(session);
  const auto fourcc = static_cast<DWORD>(Read(format, &IVideoFormat::get_FourCC));
  session.hic.reset(ICOpen(ICTYPE_VIDEO, fourcc, ICMODE_COMPRESS));
  if (!session.hic) ThrowCodecError(kErrorNoCodec);
  SendCodecState(session, format);
  session.dib = PackedRgb24Header(Read(format, &IVideoFormat::get_Width), Read(format, &IVideoFormat::get_Height));
  if (session.Send(ICM_COMPRESS_QUERY, &session.dib, nullptr) != ICERR_OK) return;
  if (!TakeOutputFormat(session)) return;
  CopyFormats(session);

  ICINFO info{};
  if (ICGetInfo(session.hic.get(), &info, sizeof(info)) < 1) ThrowCodecError(kErrorNoCodec);
  if (info.dwFlags & VIDCF_FASTTEMPORALC) m_usePreviousFrame = false;
  const LRESULT maxFrameSize = session.Send(ICM_COMPRESS_GET_SIZE, InputHeader(), OutputHeader());
  if (maxFrameSize < 1 || maxFrameSize > kMaxFrameBytes) ThrowCodecError(kErrorNoCodec);
  m_maxFrameSize = static_cast<LONG>(maxFrameSize);
  AnnounceFrames(session, format, info.dwFlags);
  if (session.Send(ICM_COMPRESS_BEGIN, InputHeader(), OutputHeader()) != ICERR_OK) ThrowCodecError(kErrorNoCodec);
  session.state = ExternalCodecStatus_Encoding;
}

// False when the codec names no output format for the input.
bool VfwCompressor::TakeOutputFormat(CodecSession& session) {
  session.codecFormat.reset();
  const LRESULT bytes = session.Send(ICM_COMPRESS_GET_FORMAT, &session.dib, nullptr);
  if (bytes < static_cast<LRESULT>(sizeof(BITMAPINFOHEADER)) || static_cast<uint64_t>(bytes) > kMaxFormatBytes)
    return false;
  if (!session.codecFormat.Allocate(static_cast<size_t>(bytes), true)) ThrowCodecError(kErrorNoCodec);
  return session.Send(ICM_COMPRESS_GET_FORMAT, &session.dib, session.codecFormat.get()) == ICERR_OK;
}

// The formats every frame is compressed with. The output format is as long as its header
// and colour table say, but holds no more than the codec wrote.
void VfwCompressor::CopyFormats(const CodecSession& session) {
  const uint64_t outputBytes = FormatBytes(*session.CodecHeader());
  if (outputBytes < sizeof(BITMAPINFOHEADER) || outputBytes > kMaxFormatBytes) ThrowCodecError(kErrorNoCodec);
  if (!m_inputFormat.Allocate(static_cast<size_t>(FormatBytes(session.dib)), true) ||
      !m_outputFormat.Allocate(static_cast<size_t>(outputBytes), true))
    ThrowCodecError(kErrorNoCodec);
  std::memcpy(m_inputFormat.get(), &session.dib, sizeof(BITMAPINFOHEADER));
  std::memcpy(m_outputFormat.get(), session.codecFormat.get(), std::min(m_outputFormat.size(), session.codecFormat.size()));
}

// A codec that takes no quality setting gets none, and the format says so afterwards.
void VfwCompressor::AnnounceFrames(const CodecSession& session, ICodecVideoFormat* format, DWORD codecFlags) const {
  const VfwRate rate = RateOf(Read(format, &IVideoFormat::get_FrameRate));
  ICCOMPRESSFRAMES frames{};
  frames.lStartFrame = 0;
  frames.lFrameCount = kAnnouncedFrameCount;
  if (codecFlags & VIDCF_QUALITY)
    frames.lQuality = Read(format, &ICodecVideoFormat::get_Quality);
  else
    ThrowIfFailed(format->put_Quality(0));
  frames.lDataRate = Read(format, &IVideoFormat::get_BitRate) / 8;
  frames.lKeyRate = Read(format, &ICodecVideoFormat::get_KeyFrameInterval);
  frames.dwRate = rate.rate;
  frames.dwScale = rate.scale;
  ICSendMessage(session.hic.get(), ICM_COMPRESS_FRAMES_INFO, reinterpret_cast<DWORD_PTR>(&frames), sizeof(frames));
}

ComPtr<ICompressedVideoFrame> VfwCompressor::Compress(CodecSession& session, ICodecVideoFormat* format,
                                                      IVideoFrameTransform* transform, IUnknown* video) {
  if (session.state != ExternalCodecStatus_Encoding) return nullptr;
  const ComPtr<IMediaData> frame = Converted(transform, video);
  ComPtr<ICompressedVideoFrame> result;
  m_frames.Create(result);
  if (!result) ThrowCodecError(kErrorNoObject);
  ThrowIfFailed(result->AllocateBuffer(m_maxFrameSize + kResultSlack));
  ThrowIfFailed(result->put_FourCC(Read(format, &IVideoFormat::get_FourCC)));
  BYTE* data = Read(result.get(), &IMediaData::get_Buffer);
  const bool keyFrame = IsKeyFrameNumber(m_frameCounter, Read(format, &ICodecVideoFormat::get_KeyFrameInterval));

  // The codec writes its frame's length into the output format, which must hold the
  // length it had before for the next frame.
  BITMAPINFOHEADER* output = OutputHeader();
  const DWORD before = output->biSizeImage;
  DWORD outFlags = 0;
  if (CompressInto(session, format, frame.get(), data, keyFrame, &outFlags) != static_cast<DWORD>(ICERR_OK))
    ThrowCodecError(kErrorCompressFailed);
  if (IsDropMarker(*output, data)) {
    output->biSizeImage = before;
    m_maxFrameSize = 0;
  }
  ++m_frameCounter;
  const DWORD written = std::exchange(output->biSizeImage, before);
  ThrowIfFailed(result->put_DataSize(static_cast<LONG>(written)));
  ThrowIfFailed(result->put_KeyFrame((outFlags & AVIIF_KEYFRAME) ? 1 : 0));
  return result;
}

// Frames other than key frames go with the previous frame, unless the codec needs none.
DWORD VfwCompressor::CompressInto(const CodecSession& session, ICodecVideoFormat* format, IMediaData* frame,
                                  BYTE* data, bool keyFrame, DWORD* outFlags) {
  BYTE* bits = Read(frame, &IMediaData::get_Buffer);
  BYTE* previous = (m_previousFrame && m_usePreviousFrame) ? Read(m_previousFrame.get(), &IMediaData::get_Buffer)
                                                           : nullptr;
  if (!bits || !data) ThrowCodecError(kErrorNoObject);
  const bool withPrevious = !keyFrame && m_usePreviousFrame;
  const auto quality = static_cast<DWORD>(Read(format, &ICodecVideoFormat::get_Quality));
  DWORD chunkId = 0;
  const DWORD answer = ICCompress(session.hic.get(), keyFrame ? ICCOMPRESS_KEYFRAME : 0, OutputHeader(), data,
                                  InputHeader(), bits, &chunkId, outFlags,
                                  static_cast<LONG>(static_cast<uint32_t>(m_frameCounter)),
                                  static_cast<DWORD>(m_maxFrameSize), quality, withPrevious ? InputHeader() : nullptr,
                                  withPrevious ? previous : nullptr);
  m_previousFrame = nullptr;
  if (answer == static_cast<DWORD>(ICERR_OK) && m_usePreviousFrame) m_previousFrame = ComPtr<IMediaData>(frame);
  return answer;
}

void VfwCompressor::Stop(CodecSession& session) noexcept {
  m_inputFormat.reset();
  m_outputFormat.reset();
  m_maxFrameSize = 0;
  m_previousFrame = nullptr;
  if (session.state == ExternalCodecStatus_Encoding && session.hic) session.Send(ICM_COMPRESS_END, nullptr, nullptr);
  session.hic.reset();
  session.state = ExternalCodecStatus_Idle;
  session.codecFormat.reset();
  m_usePreviousFrame = true;
}

}  // namespace telo::codec

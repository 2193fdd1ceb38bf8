#include "codec/VfwDecompressor.h"

#include <cstring>

#include "codec/CodecErrors.h"
#include "codec/MediaCalls.h"
#include "codec/ReadOnlyCopy.h"
#include "codec/VfwFormats.h"

namespace telo::codec {
namespace {

// Whichever installed codec takes the input best. It is shown the input header in pages
// of its own, which it cannot change; without them the codec opened by FourCC stays.
void LocateDecompressor(CodecSession& session) {
  const ReadOnlyCopy input(session.codecFormat.get(), session.CodecHeader()->biSize);
  if (!input) return;
  session.hic.reset();
  session.hic.reset(
      ICLocate(ICTYPE_VIDEO, 0, static_cast<LPBITMAPINFOHEADER>(input.get()), nullptr, ICMODE_DECOMPRESS));
}

// 32-bit output where the codec takes it, else 24-bit.
bool BeginDecompressing(CodecSession& session) {
  const BITMAPINFOHEADER& input = *session.CodecHeader();
  for (const WORD bitCount : {WORD{32}, WORD{24}}) {
    session.dib = DibHeader(input.biWidth, input.biHeight, bitCount);
    if (session.Send(ICM_DECOMPRESS_BEGIN, session.codecFormat.get(), &session.dib) == ICERR_OK) return true;
  }
  return false;
}

}  // namespace

void VfwDecompressor::Start(CodecSession& session, ICodecVideoFormat* format) {
  Stop(session);
  const auto fourcc = static_cast<DWORD>(Read(format, &IVideoFormat::get_FourCC));
  session.hic.reset(ICOpen(ICTYPE_VIDEO, fourcc, ICMODE_DECOMPRESS));
  if (!session.hic) ThrowCodecError(kErrorNoCodec);
  if (!session.codecFormat.Allocate(sizeof(BITMAPINFOHEADER))) ThrowCodecError(kErrorNoObject);
  *session.CodecHeader() =
      CompressedHeader(Read(format, &IVideoFormat::get_Width), Read(format, &IVideoFormat::get_Height), fourcc);
  if (session.Send(ICM_DECOMPRESS_QUERY, session.codecFormat.get(), nullptr) != ICERR_OK) return;
  LocateDecompressor(session);
  if (!BeginDecompressing(session)) return;
  ThrowIfFailed(format->put_ColorSpace(session.dib.biBitCount == 24 ? ColorSpace_DibBgr24 : ColorSpace_DibBgr32));
  session.state = ExternalCodecStatus_Decoding;
}

ComPtr<IUncompressedVideoFrame> VfwDecompressor::Decompress(CodecSession& session, ICodecVideoFormat* format,
                                                            IUnknown* compressed) {
  if (session.state != ExternalCodecStatus_Decoding) ThrowCodecError(kErrorNotDecoding);
  ComPtr<ICompressedVideoFrame> input;
  if (!compressed || FAILED(compressed->QueryInterface(IID_ICompressedVideoFrame, input.put_void())) || !input)
    ThrowCodecError(kErrorBadArgument);
  ComPtr<IUncompressedVideoFrame> picture;
  if (FAILED(m_pictures.Create(picture)) || !picture) ThrowCodecError(kErrorNoObject);
  const LONG keyFrame = Read(input.get(), &ICompressedVideoFrame::get_KeyFrame);
  BYTE* output = PrepareOutput(session, format, picture.get());

  // The input header announces the longest frame so far; it never shrinks. A negative
  // length from the frame counts as none.
  BYTE* data = Read(input.get(), &IMediaData::get_Buffer);
  const LONG length = Read(input.get(), &IMediaData::get_DataSize);
  BITMAPINFOHEADER* inputHeader = session.CodecHeader();
  if (length > 0 && static_cast<DWORD>(length) > inputHeader->biSizeImage)
    inputHeader->biSizeImage = static_cast<DWORD>(length);

  // What the codec answers does not matter: the frame is delivered either way.
  ICDecompress(session.hic.get(), keyFrame == 1 ? 0 : ICDECOMPRESS_NOTKEYFRAME, inputHeader, data, &session.dib,
               output);
  KeepPicture(output, session.dib.biSizeImage);
  return picture;
}

// The frame's description, its buffer, and the previous picture of the run in it.
BYTE* VfwDecompressor::PrepareOutput(const CodecSession& session, ICodecVideoFormat* format,
                                     IUncompressedVideoFrame* picture) {
  const BITMAPINFOHEADER& dib = session.dib;
  ThrowIfFailed(picture->put_ColorSpace(Read(format, &IVideoFormat::get_ColorSpace)));
  ThrowIfFailed(picture->put_Width(dib.biWidth));
  ThrowIfFailed(picture->put_Height(dib.biHeight));
  ThrowIfFailed(picture->put_AltWidth(dib.biWidth));
  ThrowIfFailed(picture->put_AltHeight(dib.biHeight));
  ThrowIfFailed(picture->AllocateBuffer(static_cast<LONG>(dib.biSizeImage)));
  BYTE* output = Read(picture, &IMediaData::get_Buffer);
  ThrowIfFailed(picture->SetStride(0, static_cast<LONG>(DibRowBytes(dib.biWidth, dib.biBitCount))));
  if (output && m_picture.get() && m_picture.size() == dib.biSizeImage)
    std::memcpy(output, m_picture.get(), m_picture.size());
  return output;
}

void VfwDecompressor::KeepPicture(const BYTE* bytes, size_t size) noexcept {
  if (!bytes || size == 0) return;
  if (m_picture.size() != size && !m_picture.Allocate(size)) return;
  std::memcpy(m_picture.get(), bytes, size);
}

void VfwDecompressor::Stop(CodecSession& session) noexcept {
  if (session.state == ExternalCodecStatus_Decoding && session.hic) session.Send(ICM_DECOMPRESS_END, nullptr, nullptr);
  session.hic.reset();
  session.codecFormat.reset();
  session.state = ExternalCodecStatus_Idle;
  m_picture.reset();
}

}  // namespace telo::codec

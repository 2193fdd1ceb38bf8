#include "codec/CTeloExternalCodec.h"

#include <utility>

#include "codec/CodecErrors.h"
#include "codec/MediaCalls.h"
#include "server/ErrorReporting.h"
#include "server/TypeInfo.h"

namespace telo::codec {
namespace {

constexpr LONG kNativeColorSpace = ColorSpace_Bgr24;  // the 24-bit frames the encoder compresses

// The class's one failure edge, as WIL's CATCH_RETURN and C++/WinRT's to_hresult: runs an
// operation's body and turns whatever it raises into the HRESULT and the error object naming
// the class. A codec error is reported by its number; the media library's failures keep
// their own HRESULT, described as error 2's string.
template <typename Body>
HRESULT CatchAndReport(Body&& body) noexcept {
  try {
    body();
    return S_OK;
  } catch (const HResultError& e) {
    if (e.Row() != 0) return server::ReportCodecError(e.Row());
    return server::SetComErrorInfo(CLSID_CTeloExternalCodec, static_cast<UINT>(kErrorNoObject), GUID_NULL, e.Code());
  } catch (...) {
    return server::SetComErrorInfo(CLSID_CTeloExternalCodec, static_cast<UINT>(kErrorNoObject), GUID_NULL,
                                   CurrentExceptionToHResult());
  }
}

// The caller's own object, shared, when it answers as a codec format; else a copy of the
// library's own kind filled from it.
ComPtr<ICodecVideoFormat> SharedOrCopied(const ComPtr<ICodecVideoFormat>& source, const MediaClass& formats) {
  ComPtr<ICodecVideoFormat> format;
  if (SUCCEEDED(source.QueryTo(format)) && format) return format;
  ComPtr<ICodecVideoFormatAlt> copy;
  if (FAILED(formats.Create(copy)) || !copy) ThrowCodecError(kErrorNoObject);
  ThrowIfFailed(copy->SetDefaults());
  ThrowIfFailed(copy->CopyFrom(source.get()));
  if (FAILED(copy.QueryTo(format)) || !format) ThrowCodecError(kErrorNoObject);
  return format;
}

}  // namespace

HRESULT CTeloExternalCodec::CreateInstance(IUnknown* outer, REFIID iid, void** object) noexcept {
  return server::ComObject<CTeloExternalCodec>::Create(outer, iid, object);
}

void* CTeloExternalCodec::InterfaceFor(REFIID iid) noexcept {
  if (iid == IID_ITeloExternalCodec || iid == IID_IDispatch) return static_cast<ITeloExternalCodec*>(this);
  if (iid == IID_IProvideClassInfo) return static_cast<IProvideClassInfo*>(this);
  return nullptr;
}

HRESULT CTeloExternalCodec::FinalConstruct() noexcept {
  return CatchAndReport([&] {
    MediaClass(CLSID_VideoFrameTransform).Create(m_transform);
    if (!m_transform) ThrowCodecError(kErrorNoObject);
    if (FAILED(m_formats.Create(m_format)) || !m_format) ThrowCodecError(kErrorNoObject);
    ThrowIfFailed(m_format->put_CodecKind(CodecKind_External));
    ThrowIfFailed(m_format->put_ColorSpace(kNativeColorSpace));
  });
}

void CTeloExternalCodec::FinalRelease() noexcept {
  m_compressor.Stop(m_session);
  m_decompressor.Stop(m_session);
  m_format = nullptr;
  m_transform = nullptr;
}

HRESULT CTeloExternalCodec::DispatchTypeInfo(ITypeInfo** info) noexcept {
  *info = nullptr;
  if (!m_typeInfo) TELO_RETURN_IF_FAILED(server::LoadRegisteredTypeInfo(IID_ITeloExternalCodec, m_typeInfo.put()));
  m_typeInfo.CopyTo(info);
  return S_OK;
}

HRESULT CTeloExternalCodec::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT CTeloExternalCodec::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return DispatchTypeInfo(info);
}

HRESULT CTeloExternalCodec::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ComPtr<ITypeInfo> info;
  TELO_RETURN_IF_FAILED(DispatchTypeInfo(info.put()));
  return info->GetIDsOfNames(names, count, ids);
}

HRESULT CTeloExternalCodec::Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argumentError) {
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  ComPtr<ITypeInfo> info;
  TELO_RETURN_IF_FAILED(DispatchTypeInfo(info.put()));
  return info->Invoke(static_cast<ITeloExternalCodec*>(this), id, flags, params, result, exception, argumentError);
}

HRESULT CTeloExternalCodec::get_Status(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = m_session.state;
  return S_OK;
}

HRESULT CTeloExternalCodec::get_CodecType(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = 0;
  return S_OK;
}

HRESULT CTeloExternalCodec::put_CodecType(LONG) { return S_OK; }

HRESULT CTeloExternalCodec::get_NativeColorSpace(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = kNativeColorSpace;
  return S_OK;
}

HRESULT CTeloExternalCodec::ResetCodec() { return S_OK; }

// Either direction is available only while the object is idle.
HRESULT CTeloExternalCodec::get_IsEncoderAvailable(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = m_session.state == ExternalCodecStatus_Idle ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT CTeloExternalCodec::get_IsDecoderAvailable(VARIANT_BOOL* pVal) { return get_IsEncoderAvailable(pVal); }

HRESULT CTeloExternalCodec::StartEncoder() {
  return CatchAndReport([&] { m_compressor.Start(m_session, m_format.get()); });
}

// While not encoding there is no result, and no failure either.
HRESULT CTeloExternalCodec::EncodeFrame(LONG, IUnknown* pVideo, IUnknown** pCompressed) {
  return CatchAndReport([&] {
    if (!pCompressed) ThrowCodecError(kErrorBadArgument);
    *pCompressed = nullptr;
    const ComPtr<ICompressedVideoFrame> result =
        m_compressor.Compress(m_session, m_format.get(), m_transform.get(), pVideo);
    if (result) ThrowIfFailed(HandOut(result, pCompressed));
  });
}

HRESULT CTeloExternalCodec::StopEncoder() {
  m_compressor.Stop(m_session);
  return S_OK;
}

HRESULT CTeloExternalCodec::StartDecoder() {
  return CatchAndReport([&] { m_decompressor.Start(m_session, m_format.get()); });
}

HRESULT CTeloExternalCodec::DecodeFrame(LONG, IUnknown* pCompressed, IUnknown** pVideo) {
  return CatchAndReport([&] {
    if (!pVideo) ThrowCodecError(kErrorBadArgument);
    *pVideo = nullptr;
    const ComPtr<IUncompressedVideoFrame> picture = m_decompressor.Decompress(m_session, m_format.get(), pCompressed);
    ThrowIfFailed(HandOut(picture, pVideo));
  });
}

HRESULT CTeloExternalCodec::StopDecoder() {
  m_decompressor.Stop(m_session);
  return S_OK;
}

// A copy the caller owns: changing it leaves the codec's format alone.
HRESULT CTeloExternalCodec::get_videoFormat(IUnknown** pVal) {
  return CatchAndReport([&] {
    if (pVal) *pVal = nullptr;
    if (!pVal || !m_format) ThrowCodecError(kErrorBadArgument);
    ComPtr<IMediaFormat> copy;
    if (FAILED(m_format->Clone(copy.put())) || !copy || FAILED(HandOut(copy, pVal))) ThrowCodecError(kErrorNoObject);
  });
}

// The new format takes effect at the next start, whatever the object is doing now.
HRESULT CTeloExternalCodec::put_videoFormat(IUnknown* value) {
  return CatchAndReport([&] { AdoptFormat(value); });
}

// Normally the caller's own object is kept and shared, so the colour space put on it
// changes the caller's object too. A format of another kind leaves the old one in place.
void CTeloExternalCodec::AdoptFormat(IUnknown* value) {
  ComPtr<ICodecVideoFormat> source;
  if (!value || FAILED(value->QueryInterface(IID_ICodecVideoFormat, source.put_void())) || !source)
    ThrowCodecError(kErrorBadArgument);
  ComPtr<ICodecVideoFormat> format = SharedOrCopied(source, m_formats);
  source = nullptr;
  if (Read(format.get(), &IVideoFormat::get_CodecKind) != CodecKind_External) ThrowCodecError(kErrorBadArgument);
  m_format = std::move(format);
  ThrowIfFailed(m_format->put_ColorSpace(kNativeColorSpace));
  ThrowIfFailed(m_transform->put_TargetFormat(m_format.get()));
}

HRESULT CTeloExternalCodec::SetAdditionalParam(BSTR, VARIANT) { return S_OK; }

// The VARIANT is left as the caller passed it.
HRESULT CTeloExternalCodec::GetAdditionalParam(BSTR, VARIANT*) { return S_OK; }

HRESULT CTeloExternalCodec::get_FramesCount(LONG* pVal) {
  if (!pVal) return E_POINTER;
  const bool running = m_session.state != ExternalCodecStatus_Idle;
  *pVal = running ? static_cast<LONG>(static_cast<uint32_t>(m_compressor.FrameCounter())) : 0;
  return S_OK;
}

HRESULT CTeloExternalCodec::get_FrameType(LONG* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = 0;
  return S_OK;
}

HRESULT CTeloExternalCodec::GetClassInfo(ITypeInfo** info) {
  return server::LoadRegisteredTypeInfo(CLSID_CTeloExternalCodec, info);
}

}  // namespace telo::codec

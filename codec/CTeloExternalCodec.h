// CTeloExternalCodec: one Video for Windows codec behind ITeloExternalCodec, late-bound
// callers served from the registered type library.
#pragma once

#include <cstdint>

#include "TeloFLVFile3.h"
#include "TeloMedia.h"
#include "codec/CodecSession.h"
#include "codec/VfwCompressor.h"
#include "codec/VfwDecompressor.h"
#include "media/MediaClass.h"
#include "platform/Resources.h"
#include "server/ComObject.h"

namespace telo::codec {

// Drives one Video for Windows codec for compressing or decompressing, one direction at a time.
// Both halves work on the same session, which holds the handle, the state and the headers. Each
// half's Start begins with its own Stop, which closes the handle and returns the session to idle.
// Only a Start that ran to its end sets the encoding or decoding state that frames need.
class CTeloExternalCodec : public ITeloExternalCodec, public IProvideClassInfo, public server::ObjectRoot {
 public:
  // The class object's creation function.
  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) noexcept;

  explicit CTeloExternalCodec(IUnknown* controller) noexcept : ObjectRoot(controller) {}

  void* InterfaceFor(REFIID iid) noexcept;
  HRESULT FinalConstruct() noexcept;
  void FinalRelease() noexcept;

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

  // ITeloExternalCodec
  HRESULT STDMETHODCALLTYPE get_Status(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE get_CodecType(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_CodecType(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_NativeColorSpace(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE ResetCodec() override;
  HRESULT STDMETHODCALLTYPE get_IsEncoderAvailable(VARIANT_BOOL* pVal) override;
  // VfwCompressor::Start returns without raising when the codec refuses the input format, so
  // success alone does not prove that encoding began; the session state does.
  HRESULT STDMETHODCALLTYPE StartEncoder() override;
  HRESULT STDMETHODCALLTYPE EncodeFrame(LONG Mode, IUnknown* pVideo, IUnknown** pCompressed) override;
  HRESULT STDMETHODCALLTYPE StopEncoder() override;
  HRESULT STDMETHODCALLTYPE get_IsDecoderAvailable(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE StartDecoder() override;
  // Outside the decoding state the decompressor raises kErrorNotDecoding (0x80040007), whereas the
  // compressor outside its own state just yields null.
  HRESULT STDMETHODCALLTYPE DecodeFrame(LONG Mode, IUnknown* pCompressed, IUnknown** pVideo) override;
  HRESULT STDMETHODCALLTYPE StopDecoder() override;
  HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* value) override;
  HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
  HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;
  HRESULT STDMETHODCALLTYPE get_FramesCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE get_FrameType(LONG* pVal) override;

  // IProvideClassInfo
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;

 protected:
  ~CTeloExternalCodec() = default;

 private:
  // ITeloExternalCodec's type information, loaded on first use.
  HRESULT DispatchTypeInfo(ITypeInfo** info) noexcept;
  void AdoptFormat(IUnknown* value);

  // Neither half has a destructor that sends the codec its end message; only their Stop does, and
  // it needs this session's handle still open.
  CodecSession m_session;             // the open codec and the state it is in
  // Its frame counter survives Stop, so with a key-frame interval of 10, frame 20 is requested as
  // a key frame and frame 25 is not, even after a restart in between.
  VfwCompressor m_compressor;
  VfwDecompressor m_decompressor;
  // The halves also write to it: quality becomes 0 for a codec without that setting, and decoding
  // stores the colour space it settled on. Quality and key-frame interval are read again for each
  // compressed frame, width and height only at a start.
  ComPtr<ICodecVideoFormat> m_format;           // chooses the codec and its settings
  // Its output must match the packed 24-bit header the compressor announces, for example 3 x 320 x
  // 240 = 230400 bytes.
  ComPtr<IVideoFrameTransform> m_transform;     // turns input frames into m_format's
  MediaClass m_formats{CLSID_CodecVideoFormat};  // m_format and the copies of hosts' formats
  ComPtr<ITypeInfo> m_typeInfo;
};

}  // namespace telo::codec

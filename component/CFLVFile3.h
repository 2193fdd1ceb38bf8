// CFLVFile3: the FLV file component's COM face. Hosts call ITeloVideoFileTemplate through
// its function table; each method takes the lock where it must, checks its arguments, calls
// the core (FileReader, FileWriter, OfferedFormats, StreamSetup) and turns failures into the
// error table's HRESULT and error object. Its events go out through the connection points;
// ITeloFLVFileEx and ITeloFLVFileOptions are served by parts of it (CFLVFile3Ex,
// CFLVFile3Options).
#pragma once

#include <cstdint>
#include <memory>

#include "TeloFLVFile3.h"
#include "TeloMedia.h"
#include "component/CFLVFile3Ex.h"
#include "component/CFLVFile3Options.h"
#include "component/ComponentFailure.h"
#include "component/Discontinuities.h"
#include "component/FileMode.h"
#include "component/MediaSet.h"
#include "component/OfferedFormats.h"
#include "component/StreamSetup.h"
#include "component/WritingOptions.h"
#include "platform/Resources.h"
#include "server/ComObject.h"
#include "server/ConnectionPoints.h"

namespace telo::component {

class CFLVFile3 : public IFLVFile3,
                  public IConnectionPointContainer,
                  public IProvideClassInfo2,
                  public server::ObjectRoot {
 public:
  // The class object's creation function.
  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) noexcept;

  explicit CFLVFile3(IUnknown* controller) noexcept;

  void* InterfaceFor(REFIID iid) noexcept;
  // Makes the media objects, the external codec and the offered format lists; a failure
  // leaves the object without what could not be made.
  HRESULT FinalConstruct() noexcept;
  // Closes the file and lets go of everything FinalConstruct made. The connection-point
  // set releases its sinks when the object is destroyed.
  void FinalRelease() noexcept;

  // IDispatch: one type information; no late binding (hosts use the function table).
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

  // ITeloVideoFileTemplate
  HRESULT STDMETHODCALLTYPE get_Status(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE OpenFile(BSTR fileName) override;
  HRESULT STDMETHODCALLTYPE CreateFileA(BSTR fileName) override;
  HRESULT STDMETHODCALLTYPE CloseFile() override;
  HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) override;
  HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) override;
  HRESULT STDMETHODCALLTYPE ReadVideo(IUnknown** pVideo) override;
  HRESULT STDMETHODCALLTYPE ReadAudio(double Duration, IUnknown** pAudio) override;
  HRESULT STDMETHODCALLTYPE ReadAudioSamples(LONG nSamples, IUnknown** pAudio) override;
  HRESULT STDMETHODCALLTYPE ReadData(IUnknown** pData) override;
  HRESULT STDMETHODCALLTYPE WriteVideo(IUnknown* pVideo) override;
  HRESULT STDMETHODCALLTYPE WriteAudio(IUnknown* pAudio) override;
  HRESULT STDMETHODCALLTYPE WriteData(IUnknown* pData) override;
  HRESULT STDMETHODCALLTYPE get_SeekEnabled(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE get_SeekMode(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_SeekMode(LONG value) override;
  HRESULT STDMETHODCALLTYPE Seek(double nVal) override;
  HRESULT STDMETHODCALLTYPE SkipVideo(double nVal) override;
  HRESULT STDMETHODCALLTYPE SkipAudio(double nVal) override;
  HRESULT STDMETHODCALLTYPE SkipData(double nVal) override;
  HRESULT STDMETHODCALLTYPE get_CompressedVideo(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE put_CompressedVideo(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_CompressedAudio(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE put_CompressedAudio(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_CompressedData(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE put_CompressedData(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* value) override;
  HRESULT STDMETHODCALLTYPE get_audioFormat(IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE put_audioFormat(IUnknown* value) override;
  HRESULT STDMETHODCALLTYPE get_dataFormat(IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE put_dataFormat(IUnknown* value) override;
  HRESULT STDMETHODCALLTYPE get_videoCurrentTime(double* pVal) override;
  HRESULT STDMETHODCALLTYPE get_audioCurrentTime(double* pVal) override;
  HRESULT STDMETHODCALLTYPE get_dataCurrentTime(double* pVal) override;
  HRESULT STDMETHODCALLTYPE get_videoDuration(double* pVal) override;
  HRESULT STDMETHODCALLTYPE get_audioDuration(double* pVal) override;
  HRESULT STDMETHODCALLTYPE get_dataDuration(double* pVal) override;
  HRESULT STDMETHODCALLTYPE get_videoTracksCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_videoTracksCount(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_audioTracksCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_audioTracksCount(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_dataTracksCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_dataTracksCount(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_videoTrackNumber(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_videoTrackNumber(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_audioTrackNumber(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_audioTrackNumber(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_dataTrackNumber(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE put_dataTrackNumber(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_availableVideoFormatsCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE get_availableVideoFormat(LONG Index, IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE get_availableAudioFormatsCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE get_availableAudioFormat(LONG Index, IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE get_availableDataFormatsCount(LONG* pVal) override;
  HRESULT STDMETHODCALLTYPE get_availableDataFormat(LONG Index, IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE get_VideoFrameTrasformFilter(IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE get_ExtraData(IUnknown** pVal) override;
  HRESULT STDMETHODCALLTYPE put_ExtraData(IUnknown* value) override;
  HRESULT STDMETHODCALLTYPE get_ExtraDataEnabled(VARIANT_BOOL* pVal) override;
  HRESULT STDMETHODCALLTYPE put_ExtraDataEnabled(VARIANT_BOOL value) override;

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

  // IProvideClassInfo2
  HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

 protected:
  ~CFLVFile3() = default;

 private:
  // Closes whatever is open and puts the per-file values back; the first failure of
  // completing a file being written is the answer.
  ComponentError CloseAll() noexcept;
  // Tells the sinks how far opening has come; true when one cancels.
  bool OpeningProgress(int32_t percent);

  server::CConnectionPointSet m_connectionPoints;
  CriticalSection m_lock;  // serialises the locked methods; in the process, unlike a mutex
  MediaSet m_media;
  OfferedFormats m_offered;
  StreamSetup m_setup;
  Discontinuities m_marks;
  FileMode m_file;
  WritingOptions m_options;  // kept across files, unlike m_setup
  CFLVFile3Ex m_extension;   // ITeloFLVFileEx, over m_lock and m_file
  CFLVFile3Options m_writing;  // ITeloFLVFileOptions, over m_lock, m_file and m_options
};

}  // namespace telo::component

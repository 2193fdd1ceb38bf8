/*
 * Implements the COM object through which a host opens an FLV file, closes it and asks for its
 * stream times and track counts. The open file lives in m_file as either a reader or a writer, and
 * m_setup holds the stream settings that go with it. OpenFile closes whatever is open, then reads
 * the new file while progress events go out through m_connectionPoints. The extension and
 * writing-options interfaces are served by member objects that are handed the same lock and file.
 * Many of the template interface's members give fixed answers and store nothing.
 */
#include "component/CFLVFile3.h"

#include "component/ComponentLock.h"
#include "server/TypeInfo.h"

namespace telo::component {

namespace {

// Naming the parameter type through this struct keeps the compiler from deducing T from the value.
// In get_SeekMode the pointer gives LONG and the literal 0 is an int; deduced from both, T would
// be ambiguous and the call would not compile.
template <typename T>
struct Same {
  using Type = T;
};

// The value's type follows the out-parameter's.
template <typename T>
HRESULT WriteValue(T* out, typename Same<T>::Type value) noexcept {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

}  // namespace

// The member objects are given the controlling unknown as well, since all the interfaces of one
// COM object have to share one identity.
CFLVFile3::CFLVFile3(IUnknown* controller) noexcept
    : ObjectRoot(controller), m_connectionPoints(controller), m_extension(controller, m_lock, m_file),
      m_writing(controller, m_lock, m_file, m_options) {}

HRESULT CFLVFile3::FinalConstruct() noexcept {
  m_media.Make();
  try {
    m_offered.Make();
  } catch (...) {
    // Out of memory: the object still works, offering what the lists hold.
  }
  return S_OK;
}

void CFLVFile3::FinalRelease() noexcept {
  {
    // The file closes before the media set is released, because an open file's readers work
    // through a reference to that set. The inner block ends the lock before the media objects go.
    const ComponentLock lock(m_lock);
    CloseAll();
  }
  m_media.Release();
  m_offered.Clear();
}

// Callers hold m_lock. The settings are reset even when closing fails; CloseFile reports the
// failure, while OpenFile and FinalRelease drop it.
ComponentError CFLVFile3::CloseAll() noexcept {
  const ComponentError failure = m_file.Close();
  m_setup.Reset();
  return failure;
}

// Returns true when a host asks to cancel. The flag starts at 0, so opening goes on if no event
// handler sets it, and any other value cancels. Handlers run while OpenFile still holds m_lock.
bool CFLVFile3::OpeningProgress(int32_t percent) {
  SHORT cancel = 0;
  m_connectionPoints.FireProcessVideoFile(0, percent, &cancel);
  return cancel != 0;
}

HRESULT CFLVFile3::CreateInstance(IUnknown* outer, REFIID iid, void** object) noexcept {
  return server::ComObject<CFLVFile3>::Create(outer, iid, object);
}

// Each cast picks the base whose vtable the caller expects, which matters because void* carries no
// type to adjust the pointer later. IDispatch is reached through IFLVFile3. The extension and
// options interfaces give the address of a member object instead of this one. No reference is
// added here, and null means the interface is not known here.
void* CFLVFile3::InterfaceFor(REFIID iid) noexcept {
  if (iid == IID_IFLVFile3 || iid == IID_ITeloVideoFileTemplate || iid == IID_IDispatch)
    return static_cast<IFLVFile3*>(this);
  if (iid == IID_ITeloFLVFileEx) return static_cast<ITeloFLVFileEx*>(&m_extension);
  if (iid == IID_ITeloFLVFileOptions) return static_cast<ITeloFLVFileOptions*>(&m_writing);
  if (iid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(this);
  if (iid == IID_IProvideClassInfo2 || iid == IID_IProvideClassInfo) return static_cast<IProvideClassInfo2*>(this);
  return nullptr;
}

// The count follows the type library: 1 when IFLVFile3's type information loads.
HRESULT CFLVFile3::GetTypeInfoCount(UINT* count) { return server::DispatchTypeInfoCount(IID_IFLVFile3, count); }

HRESULT CFLVFile3::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  return server::DispatchTypeInfo(IID_IFLVFile3, index, info);
}

// Calls have to go through the vtable: neither name lookup nor Invoke resolves a member, although
// GetTypeInfo still describes the interface.
HRESULT CFLVFile3::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return DISP_E_UNKNOWNNAME; }

HRESULT CFLVFile3::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT CFLVFile3::get_Status(LONG* pVal) {
  if (!pVal) return E_POINTER;
  const ComponentLock lock(m_lock);
  *pVal = m_file.status();
  return S_OK;
}

HRESULT CFLVFile3::OpenFile(BSTR fileName) {
  const ComponentLock lock(m_lock);
  return Guarded(kOpeningFailures, [&] {
    // The earlier file goes first, so when opening the new one fails the object is left closed,
    // not back on the old file.
    CloseAll();
    m_file.Read(FileReader::Open(fileName, m_setup, m_media, m_marks,
                                 [this](int32_t percent) { return OpeningProgress(percent); }));
    return S_OK;
  });
}

HRESULT CFLVFile3::CloseFile() {
  const ComponentLock lock(m_lock);
  return Report(CloseAll());
}

// Members of the template interface this component does not use.
HRESULT CFLVFile3::SetAdditionalParam(BSTR, VARIANT) { return S_OK; }
HRESULT CFLVFile3::GetAdditionalParam(BSTR, VARIANT*) { return S_OK; }
// The out-pointer is cleared so that a host which releases what it received does not act on a
// stale value.
HRESULT CFLVFile3::ReadData(IUnknown** pData) {
  if (!pData) return E_POINTER;
  *pData = nullptr;
  return S_OK;
}
HRESULT CFLVFile3::WriteData(IUnknown*) { return S_OK; }
HRESULT CFLVFile3::SkipData(double) { return S_OK; }

HRESULT CFLVFile3::get_SeekEnabled(VARIANT_BOOL* pVal) {
  if (!pVal) return E_POINTER;
  *pVal = 1;  // the value 1, not VARIANT_TRUE: what hosts of this interface test for
  return S_OK;
}
HRESULT CFLVFile3::get_SeekMode(LONG* pVal) { return WriteValue(pVal, 0); }
// Any mode is accepted and dropped, so the property goes on reading 0.
HRESULT CFLVFile3::put_SeekMode(LONG) { return S_OK; }

// Video and sound always leave decoded; the compressed switches cannot be turned on.
HRESULT CFLVFile3::get_CompressedVideo(VARIANT_BOOL* pVal) { return WriteValue<VARIANT_BOOL>(pVal, 0); }
HRESULT CFLVFile3::put_CompressedVideo(VARIANT_BOOL) { return S_OK; }
HRESULT CFLVFile3::get_CompressedAudio(VARIANT_BOOL* pVal) { return WriteValue<VARIANT_BOOL>(pVal, 0); }
HRESULT CFLVFile3::put_CompressedAudio(VARIANT_BOOL) { return S_OK; }
HRESULT CFLVFile3::get_CompressedData(VARIANT_BOOL* pVal) { return WriteValue<VARIANT_BOOL>(pVal, 0); }
HRESULT CFLVFile3::put_CompressedData(VARIANT_BOOL) { return S_OK; }
HRESULT CFLVFile3::get_dataFormat(IUnknown** pVal) { return WriteValue<IUnknown*>(pVal, nullptr); }
HRESULT CFLVFile3::put_dataFormat(IUnknown*) { return S_OK; }

// The times of the open file's streams: reading positions and lengths while reading, write
// positions and lengths so far while writing, 0 while closed. They take the lock because
// the state they read goes with the file.
HRESULT CFLVFile3::get_videoCurrentTime(double* pVal) {
  const ComponentLock lock(m_lock);
  double time = 0.0;
  // A reader without a video stream has a null Video() and gives 0. The writer is asked last, so
  // its answer would replace the reader's.
  if (FileReader* reader = m_file.Reader()) time = reader->Video() ? reader->Video()->CurrentTime() : 0.0;
  if (FileWriter* writer = m_file.Writer()) time = writer->Video().CurrentTime();
  // A null pVal is caught only here, inside WriteValue, after the time has been worked out.
  return WriteValue(pVal, time);
}

HRESULT CFLVFile3::get_audioCurrentTime(double* pVal) {
  const ComponentLock lock(m_lock);
  double time = 0.0;
  if (FileReader* reader = m_file.Reader()) time = reader->Audio() ? reader->Audio()->CurrentTime() : 0.0;
  if (FileWriter* writer = m_file.Writer()) time = writer->Audio().CurrentTime();
  return WriteValue(pVal, time);
}

HRESULT CFLVFile3::get_videoDuration(double* pVal) {
  const ComponentLock lock(m_lock);
  double duration = 0.0;
  // The length comes from the reader itself and not from its Video(), so no test for a missing
  // stream is needed here.
  if (FileReader* reader = m_file.Reader()) duration = reader->VideoDuration();
  if (FileWriter* writer = m_file.Writer()) duration = writer->Video().Duration();
  return WriteValue(pVal, duration);
}

HRESULT CFLVFile3::get_audioDuration(double* pVal) {
  const ComponentLock lock(m_lock);
  double duration = 0.0;
  if (FileReader* reader = m_file.Reader()) duration = reader->AudioDuration();
  if (FileWriter* writer = m_file.Writer()) duration = writer->Audio().Duration();
  return WriteValue(pVal, duration);
}

HRESULT CFLVFile3::get_dataCurrentTime(double* pVal) { return WriteValue(pVal, 0.0); }
HRESULT CFLVFile3::get_dataDuration(double* pVal) { return WriteValue(pVal, 0.0); }

// Any count is stored: below 1 a stream is neither read nor written.
HRESULT CFLVFile3::get_videoTracksCount(LONG* pVal) { return WriteValue<LONG>(pVal, m_setup.videoTracksCount); }
HRESULT CFLVFile3::put_videoTracksCount(LONG value) {
  // The number is kept as given: -5 is stored and reads back as -5.
  m_setup.videoTracksCount = value;
  return S_OK;
}
HRESULT CFLVFile3::get_audioTracksCount(LONG* pVal) { return WriteValue<LONG>(pVal, m_setup.audioTracksCount); }
HRESULT CFLVFile3::put_audioTracksCount(LONG value) {
  m_setup.audioTracksCount = value;
  return S_OK;
}
HRESULT CFLVFile3::get_dataTracksCount(LONG* pVal) { return WriteValue<LONG>(pVal, 0); }
HRESULT CFLVFile3::put_dataTracksCount(LONG) { return S_OK; }
HRESULT CFLVFile3::get_videoTrackNumber(LONG* pVal) { return WriteValue<LONG>(pVal, 0); }
HRESULT CFLVFile3::put_videoTrackNumber(LONG) { return S_OK; }
HRESULT CFLVFile3::get_audioTrackNumber(LONG* pVal) { return WriteValue<LONG>(pVal, 0); }
HRESULT CFLVFile3::put_audioTrackNumber(LONG) { return S_OK; }
// With a data track count of 0 there is no track to point at, hence -1, where video and audio
// answer 0.
HRESULT CFLVFile3::get_dataTrackNumber(LONG* pVal) { return WriteValue<LONG>(pVal, -1); }
HRESULT CFLVFile3::put_dataTrackNumber(LONG) { return S_OK; }
HRESULT CFLVFile3::get_availableDataFormatsCount(LONG* pVal) { return WriteValue<LONG>(pVal, 0); }
// The index is ignored: in line with the count of 0, each one gives a null format and S_OK.
HRESULT CFLVFile3::get_availableDataFormat(LONG, IUnknown** pVal) { return WriteValue<IUnknown*>(pVal, nullptr); }

HRESULT CFLVFile3::get_ExtraData(IUnknown** pVal) { return WriteValue<IUnknown*>(pVal, nullptr); }
HRESULT CFLVFile3::put_ExtraData(IUnknown*) { return S_OK; }
HRESULT CFLVFile3::get_ExtraDataEnabled(VARIANT_BOOL* pVal) { return WriteValue<VARIANT_BOOL>(pVal, 0); }
HRESULT CFLVFile3::put_ExtraDataEnabled(VARIANT_BOOL) { return S_OK; }

HRESULT CFLVFile3::EnumConnectionPoints(IEnumConnectionPoints** points) {
  // These are the same connection points OpeningProgress fires through, so a sink connected here
  // receives the opening progress.
  return m_connectionPoints.EnumConnectionPoints(points);
}

HRESULT CFLVFile3::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  return m_connectionPoints.FindConnectionPoint(iid, point);
}

// Describes the class by its CLSID, where GetTypeInfo describes the IFLVFile3 interface.
HRESULT CFLVFile3::GetClassInfo(ITypeInfo** info) { return server::LoadRegisteredTypeInfo(CLSID_CFLVFile3, info); }

HRESULT CFLVFile3::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  // Only the default event interface can be asked for. With its GUID a host can go on to
  // FindConnectionPoint and attach its handler; for another kind the result is cleared to
  // GUID_NULL before failing.
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *guid = GUID_NULL;
    return E_FAIL;
  }
  *guid = DIID__IFLVFile3Events;
  return S_OK;
}

}  // namespace telo::component

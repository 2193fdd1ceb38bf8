// Writing: the interface edge over FileWriter.
#include "component/CFLVFile3.h"
#include "component/ComponentLock.h"

namespace telo::component {

HRESULT CFLVFile3::CreateFileA(BSTR fileName) {
  const ComponentLock lock(m_lock);
  return Guarded(kCreatingFailures, [&] {
    // A file still open is completed and closed first; the new file gets the setup the
    // host made for it, not the reset values closing leaves.
    const StreamSetup next = m_setup.ForNextFile();
    CloseAll();
    m_setup = next;
    m_file.Write(FileWriter::Create(fileName, m_setup, m_media, m_options));
    return S_OK;
  });
}

HRESULT CFLVFile3::WriteVideo(IUnknown* pVideo) {
  if (!pVideo) return Report(ComponentError::Memory);
  const ComponentLock lock(m_lock);
  FileWriter* writer = m_file.Writer();
  if (!writer) return Report(ComponentError::InvalidOperation);
  ComPtr<IMediaData> frame;
  if (FAILED(pVideo->QueryInterface(IID_IMediaData, frame.put_void())) || !frame) return Report(ComponentError::Memory);
  return Guarded(kWritingFailures, [&] {
    writer->Video().Write(*frame.get());
    return S_OK;
  });
}

HRESULT CFLVFile3::WriteAudio(IUnknown* pAudio) {
  if (!pAudio) return Report(ComponentError::Memory);
  const ComponentLock lock(m_lock);
  FileWriter* writer = m_file.Writer();
  if (!writer) return Report(ComponentError::InvalidOperation);
  ComPtr<IAudioData> sound;
  if (FAILED(pAudio->QueryInterface(IID_IAudioData, sound.put_void())) || !sound) return Report(ComponentError::Memory);
  return Guarded(kWritingFailures, [&] {
    writer->Audio().Write(*sound.get());
    return S_OK;
  });
}

}  // namespace telo::component

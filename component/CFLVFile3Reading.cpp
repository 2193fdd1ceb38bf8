// Reading and seeking: the interface edge over FileReader.
#include "component/CFLVFile3.h"
#include "component/ComponentLock.h"

namespace telo::component {

// The host tells "no frame" by the null pointer, not by the HRESULT: no open reader, no video
// stream and a failed read all give S_OK with *pVideo null.
HRESULT CFLVFile3::ReadVideo(IUnknown** pVideo) {
  if (!pVideo) return E_POINTER;
  *pVideo = nullptr;
  const ComponentLock lock(m_lock);
  FileReader* reader = m_file.Reader();
  if (!reader || !reader->Video()) return S_OK;
  try {
    *pVideo = reader->Video()->Read().detach();
  } catch (...) {
    // Only a failing index lookup gets here; the frame is not delivered.
  }
  return S_OK;
}

HRESULT CFLVFile3::ReadAudio(double Duration, IUnknown** pAudio) {
  if (!pAudio) return E_POINTER;
  *pAudio = nullptr;
  const ComponentLock lock(m_lock);
  FileReader* reader = m_file.Reader();
  // Written as !(Duration >= 0.0) rather than Duration < 0.0 so that NaN, which fails every
  // ordered comparison, is turned away as well.
  if (!reader || !reader->Audio() || !(Duration >= 0.0)) return S_OK;  // a negative time asks for nothing
  // Takes the lock a second time inside the call, which works because the lock is re-entrant for
  // its owner.
  return ReadAudioSamples(reader->Audio()->SamplesFor(Duration), pAudio);
}

HRESULT CFLVFile3::ReadAudioSamples(LONG nSamples, IUnknown** pAudio) {
  if (!pAudio) return E_POINTER;
  *pAudio = nullptr;
  const ComponentLock lock(m_lock);
  FileReader* reader = m_file.Reader();
  if (!reader || !reader->Audio() || nSamples < 0) return S_OK;
  // A failure that carries no row of its own is reported as the Memory row, and *pAudio is still
  // null then, because it is assigned only after the read has succeeded.
  return Guarded(kSoundFailures, [&] {
    *pAudio = reader->Audio()->ReadSamples(nSamples).detach();
    return S_OK;
  });
}

HRESULT CFLVFile3::Seek(double nVal) {
  const ComponentLock lock(m_lock);
  if (FileReader* reader = m_file.Reader()) reader->Seek(nVal);
  return S_OK;
}

HRESULT CFLVFile3::SkipVideo(double nVal) {
  const ComponentLock lock(m_lock);
  FileReader* reader = m_file.Reader();
  if (reader && reader->Video()) reader->Video()->Skip(nVal);
  return S_OK;
}

HRESULT CFLVFile3::SkipAudio(double nVal) {
  const ComponentLock lock(m_lock);
  FileReader* reader = m_file.Reader();
  if (reader && reader->Audio()) reader->Audio()->Skip(nVal);
  return S_OK;
}

}  // namespace telo::component

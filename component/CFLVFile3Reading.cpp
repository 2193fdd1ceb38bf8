// Reading and seeking: decoded frames and sound from the indexed tags.
#include "component/CFLVFile3.h"

namespace telo::component {

HRESULT CFLVFile3::ReadVideo(IUnknown** pVideo) {
  if (pVideo) *pVideo = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::ReadAudio(double, IUnknown** pAudio) {
  if (pAudio) *pAudio = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::ReadAudioSamples(LONG, IUnknown** pAudio) {
  if (pAudio) *pAudio = nullptr;
  return E_NOTIMPL;
}
HRESULT CFLVFile3::Seek(double) { return E_NOTIMPL; }
HRESULT CFLVFile3::SkipVideo(double) { return E_NOTIMPL; }
HRESULT CFLVFile3::SkipAudio(double) { return E_NOTIMPL; }

}  // namespace telo::component

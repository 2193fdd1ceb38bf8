// The format properties: not built yet.
#include "component/CFLVFile3.h"

namespace telo::component {

namespace {

HRESULT NoObject(IUnknown** out) noexcept {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

}  // namespace

HRESULT CFLVFile3::get_videoFormat(IUnknown** pVal) { return NoObject(pVal); }
HRESULT CFLVFile3::put_videoFormat(IUnknown*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_audioFormat(IUnknown** pVal) { return NoObject(pVal); }
HRESULT CFLVFile3::put_audioFormat(IUnknown*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_availableVideoFormatsCount(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_availableVideoFormat(LONG, IUnknown** pVal) { return NoObject(pVal); }
HRESULT CFLVFile3::get_availableAudioFormatsCount(LONG*) { return E_NOTIMPL; }
HRESULT CFLVFile3::get_availableAudioFormat(LONG, IUnknown** pVal) { return NoObject(pVal); }
HRESULT CFLVFile3::get_VideoFrameTrasformFilter(IUnknown** pVal) { return NoObject(pVal); }

}  // namespace telo::component

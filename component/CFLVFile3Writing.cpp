// Writing FLV files: not built yet.
#include "component/CFLVFile3.h"

namespace telo::component {

HRESULT CFLVFile3::CreateFileA(BSTR) { return E_NOTIMPL; }
HRESULT CFLVFile3::WriteVideo(IUnknown*) { return E_NOTIMPL; }
HRESULT CFLVFile3::WriteAudio(IUnknown*) { return E_NOTIMPL; }

}  // namespace telo::component

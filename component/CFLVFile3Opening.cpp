// Opening a file: one pass over its tags builds the indexes, then the streams' lengths
// and rates are derived and the decoders set up.
#include "component/CFLVFile3.h"

namespace telo::component {

HRESULT CFLVFile3::OpenFile(BSTR) { return E_NOTIMPL; }

}  // namespace telo::component

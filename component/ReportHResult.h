// The component's failure exit for HRESULTs its error table has no row for (argument
// checks, media library calls): the code goes back unchanged, with an error object naming
// the class like every other failure of the component.
#pragma once

#include "platform/win.h"

namespace telo::component {

HRESULT ReportHResult(HRESULT hr) noexcept;

}  // namespace telo::component

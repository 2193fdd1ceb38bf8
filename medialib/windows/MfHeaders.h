// Media Foundation's and ACM's headers, after the platform's own: this folder is built for
// Windows only and talks to the system's codecs directly.
#pragma once

#include "platform/win.h"

#include <mfapi.h>
#include <mferror.h>
#include <mfidl.h>
#include <mftransform.h>
#include <mmreg.h>
#include <msacm.h>

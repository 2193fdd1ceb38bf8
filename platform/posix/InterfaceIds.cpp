// The one definition of every interface identifier the stand-in's headers declare, as
// Windows programs get them from uuid.lib.
#define INITGUID
#include "Guid.h"
#include "Unknown.h"
#include "Dispatch.h"
#include "TypeLib.h"
#include "ErrorInfo.h"
#include "OleCtl.h"
#include "ObjBase.h"

// The Linux stand-in for <ole2.h>.
#pragma once

#include "../ObjBase.h"
#include "../OleAuto.h"
#include "../Dispatch.h"
#include "../ErrorInfo.h"
#include "../TypeLib.h"

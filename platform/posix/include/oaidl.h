// The Linux stand-in for <oaidl.h>.
#pragma once

#include "../Dispatch.h"
#include "../TypeLib.h"
#include "../ErrorInfo.h"

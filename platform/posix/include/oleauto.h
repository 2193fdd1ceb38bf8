// The Linux stand-in for <oleauto.h>.
#pragma once

#include "../OleAuto.h"
#include "../ErrorInfo.h"
#include "../TypeLib.h"

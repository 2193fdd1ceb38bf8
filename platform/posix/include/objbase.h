// The Linux stand-in for <objbase.h>.
#pragma once

#include "../ObjBase.h"

// The Linux stand-in for <ocidl.h>.
#pragma once

#include "../OleCtl.h"

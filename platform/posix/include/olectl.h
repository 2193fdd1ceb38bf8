// The Linux stand-in for <olectl.h>.
#pragma once

#include "../OleCtl.h"

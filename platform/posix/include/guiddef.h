// The Linux stand-in for <guiddef.h>.
#pragma once

#include "../Guid.h"

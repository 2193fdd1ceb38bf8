// The Linux stand-in for <winreg.h>.
#pragma once

#include "../WinRegistry.h"

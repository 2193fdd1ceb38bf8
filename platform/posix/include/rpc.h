// The Linux stand-in for <rpc.h>: widl's identifier files include it.
#pragma once

#include "../WinTypes.h"

// The Linux stand-in for <unknwn.h>.
#pragma once

#include "../Unknown.h"

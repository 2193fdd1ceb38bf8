// The Linux stand-in for <rpcndr.h>: widl's identifier files include it.
#pragma once

#include "../Unknown.h"

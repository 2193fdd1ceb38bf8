// The Linux stand-in for <windows.h>: the Win32 calls the system makes.
#pragma once

#include "../WinTypes.h"
#include "../WinFile.h"
#include "../WinMemory.h"
#include "../WinText.h"
#include "../WinSync.h"
#include "../WinLocale.h"
#include "../WinModule.h"
#include "../WinRegistry.h"

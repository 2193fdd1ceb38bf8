// The one header the system includes for the platform: the real Windows, COM and
// Video for Windows headers on Windows, our own stand-in for the calls we make elsewhere.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <olectl.h>
#include <vfw.h>
#else
#include "posix/WinTypes.h"
#include "posix/WinFile.h"
#include "posix/WinMemory.h"
#include "posix/WinText.h"
#include "posix/WinSync.h"
#include "posix/WinLocale.h"
#include "posix/WinModule.h"
#include "posix/WinRegistry.h"
#include "posix/OleAuto.h"
#include "posix/ObjBase.h"
#include "posix/Dispatch.h"
#include "posix/TypeLib.h"
#include "posix/ErrorInfo.h"
#include "posix/OleCtl.h"
#include "posix/Vfw.h"
#endif

// Failed COM calls as the tool reports them: the description of the error object the
// callee left on the thread, and the HRESULT in hex.
#pragma once

#include <string>

#include "platform/win.h"

namespace telo::flvtool {

// "0x80040303"
std::string HexResult(HRESULT hr);

// Empties the thread's error slot, so that what a failing call leaves is its own.
void ClearErrorInfo() noexcept;

// On failure throws ToolError (component error): "<call>: <description> (HRESULT 0x...)".
void CheckComCall(HRESULT hr, const char* call);

}  // namespace telo::flvtool

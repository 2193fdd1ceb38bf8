// The error object a failing call leaves on the thread, as the tests read it.
#pragma once

#include <string>

#include "platform/win.h"

namespace telo::test {

struct ErrorObject {
  bool present = false;
  GUID guid = {};
  std::string source;
  std::string description;
  std::string helpFile;
  DWORD helpContext = 0;
};

// Takes the thread's error object, emptying the slot as GetErrorInfo does.
ErrorObject TakeErrorObject();

}  // namespace telo::test

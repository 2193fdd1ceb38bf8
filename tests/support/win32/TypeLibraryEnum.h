// An enum of a compiled type library as hosts see it: its constants' names and values, in
// the library's order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win.h"

namespace telo::test {

using EnumConstants = std::vector<std::pair<std::string, LONG>>;

// Empty when the library holds no enum of that name.
EnumConstants ReadTypeLibraryEnum(ITypeLib* library, const char* name);

}  // namespace telo::test

// The module's string table, which the native loader finds by this name: the one string
// of the Windows resource script.
#include "platform/win.h"

extern "C" const TeloStringResource TeloStringTable[] = {{100, "TeloFLVFile3"}, {0, nullptr}};

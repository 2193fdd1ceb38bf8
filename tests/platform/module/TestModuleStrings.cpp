// The module's string table as the Linux stand-in reads it; TestModule.rc on Windows.
#include "TestModule.h"

extern "C" const TeloStringResource TeloStringTable[] = {
    {TEST_MODULE_STRING_NAME, "TeloPlatformTests"},
    {TEST_MODULE_STRING_SHORT, "seven"},
    {0, nullptr},
};

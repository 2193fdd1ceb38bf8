// The numbers in the test module's string table, shared with its resource script.
#pragma once

#define TEST_MODULE_STRING_NAME 100
#define TEST_MODULE_STRING_SHORT 7

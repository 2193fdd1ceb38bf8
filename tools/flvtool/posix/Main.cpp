// The native entry point: arguments arrive as UTF-8.
#include "tools/flvtool/Program.h"

int main(int argc, char** argv) { return telo::flvtool::Program::Run({argv + 1, argv + argc}); }

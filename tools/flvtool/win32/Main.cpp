// The Windows entry point takes the command line as wide strings (-municode), so that file
// names outside the ANSI code page arrive intact.
#include <cwchar>
#include <string>
#include <vector>

#include "tools/flvtool/Program.h"
#include "tools/flvtool/Utf8.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(telo::flvtool::WideToUtf8(argv[i], std::wcslen(argv[i])));
  return telo::flvtool::Program::Run(std::move(args));
}

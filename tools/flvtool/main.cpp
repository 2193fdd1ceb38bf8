// flvtool: a host program for the TeloFLVFile3 COM server.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/HResult.h"
#include "tools/flvtool/ComApartment.h"
#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/DecodeCommand.h"
#include "tools/flvtool/DemoCommand.h"
#include "tools/flvtool/EncodeCommand.h"
#include "tools/flvtool/InfoCommand.h"
#include "tools/flvtool/ModuleRegistration.h"
#include "tools/flvtool/ThumbsCommand.h"
#include "tools/flvtool/ToolError.h"
#include "tools/flvtool/Usage.h"

namespace telo::flvtool {
namespace {

// One row of the command table: the word typed on the command line and the function that gets the
// arguments after it.
struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>& args);
};

constexpr Command kCommands[] = {
    {"info", InfoCommand::Run},     {"decode", DecodeCommand::Run}, {"thumbs", ThumbsCommand::Run},
    {"encode", EncodeCommand::Run}, {"demo", DemoCommand::Run},
};

// Matches the exact name only. An unknown one ends in a usage error, so a caller that gets a
// reference has a real table row.
const Command& Find(const std::string& name) {
  for (const Command& command : kCommands) {
    if (name == command.name) return command;
  }
  ThrowUsage("unknown command " + name + " (flvtool --help lists them)");
}

int Run(int argc, char** argv) {
  if (argc < 2) ThrowUsage("no command given (flvtool --help lists them)");
  const std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Looked up before the servers are registered, so a mistyped command fails without that work.
  const Command& command = Find(name);
  // For "flvtool info a.flv" this holds just a.flv. The check of argc above keeps argv + 2 within
  // the array's end.
  const std::vector<std::string> args(argv + 2, argv + argc);
  // Lives until Run returns or throws, so it spans both the registration and the whole command.
  ComApartment apartment;
  ModuleRegistration::RegisterServers();
  return command.run(args);
}

// Returns the exit status as well, so that main can pass it straight on.
int Report(const char* message, ExitCode code) {
  std::fprintf(stderr, "flvtool: %s\n", message);
  if (code == ExitCode::kUsage)
    std::fputs("usage: flvtool info|decode|thumbs|encode|demo ... (see flvtool --help)\n", stderr);
  return static_cast<int>(code);
}

}  // namespace
}  // namespace telo::flvtool

int main(int argc, char** argv) {
  using namespace telo::flvtool;
  // ToolError brings its own exit code, while the other failures count as component errors. The
  // std::exception handler has to come after the one for bad_alloc, which derives from it.
  try {
    return Run(argc, argv);
  } catch (const ToolError& e) {
    return Report(e.what(), e.Code());
  } catch (const telo::HResultError& e) {
    return Report(("failed with HRESULT " + HexResult(e.Code())).c_str(), ExitCode::kComponent);
  } catch (const std::bad_alloc&) {
    return Report("out of memory", ExitCode::kComponent);
  } catch (const std::exception& e) {
    return Report(e.what(), ExitCode::kComponent);
  }
}

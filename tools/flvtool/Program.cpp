/*
 * Takes the argument list to an exit code. Dispatch strips the global option, answers help, looks
 * the command up in a table, prepares the console and COM, and runs it. Failures travel up as
 * exceptions to Run, which turns each into a message and a code through Report.
 */
#include "tools/flvtool/Program.h"

#include <algorithm>
#include <cstdio>

#include "platform/HResult.h"
#include "tools/flvtool/ComApartment.h"
#include "tools/flvtool/ComResult.h"
#include "tools/flvtool/Console.h"
#include "tools/flvtool/DecodeCommand.h"
#include "tools/flvtool/DemoCommand.h"
#include "tools/flvtool/EncodeCommand.h"
#include "tools/flvtool/InfoCommand.h"
#include "tools/flvtool/Messages.h"
#include "tools/flvtool/ModuleRegistration.h"
#include "tools/flvtool/ProgressBar.h"
#include "tools/flvtool/ThumbsCommand.h"
#include "tools/flvtool/ToolError.h"
#include "tools/flvtool/Usage.h"

namespace telo::flvtool {
namespace {

// One row of the command table; run gets the arguments after the command's name and returns the
// exit code.
struct Command {
  const char* name;
  int (*run)(const std::vector<std::string>& args);
};

// The short usage line in Report lists the same names and has to be kept in step.
constexpr Command kCommands[] = {
    {"info", InfoCommand::Run},     {"decode", DecodeCommand::Run}, {"thumbs", ThumbsCommand::Run},
    {"encode", EncodeCommand::Run}, {"demo", DemoCommand::Run},
};

const Command& Find(const std::string& name) {
  for (const Command& command : kCommands) {
    if (name == command.name) return command;
  }
  ThrowUsage("unknown command " + name + " (flvtool --help lists them)");
}

// Takes --quiet out wherever it stands; true when it was there.
bool TakeQuiet(std::vector<std::string>& args) {
  // remove_if moves the kept arguments forward in their order and returns the new end; the erase
  // below drops the leftovers.
  const auto end = std::remove_if(args.begin(), args.end(), [](const std::string& a) { return a == "--quiet"; });
  const bool found = end != args.end();
  args.erase(end, args.end());
  return found;
}

int Dispatch(std::vector<std::string> args) {
  const bool quiet = TakeQuiet(args);
  // Tested after --quiet is gone, so that option alone also counts as no command.
  if (args.empty()) ThrowUsage("no command given (flvtool --help lists them)");
  const std::string name = args[0];
  // Help returns before COM and the modules are touched, so it works even when they cannot be
  // loaded.
  if (name == "--help" || name == "-h" || name == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const Command& command = Find(name);
  Console::CatchInterrupt();
  ProgressBar::Enable(!quiet && Console::ErrorIsTerminal());
  // Has to precede the registration and the command, which both use COM. As a local it is
  // destroyed only after the command has returned.
  ComApartment apartment;
  ModuleRegistration::RegisterServers();
  return command.run(std::vector<std::string>(args.begin() + 1, args.end()));
}

int Report(const std::string& file, const std::string& message, ExitCode code) {
  PrintProblem(file, message);
  if (code == ExitCode::kUsage)
    std::fputs("usage: flvtool info|decode|thumbs|encode|demo ... (see flvtool --help)\n", stderr);
  return static_cast<int>(code);
}

}  // namespace

// The std::exception handler must stay last, since it would also catch bad_alloc. Because of
// noexcept, anything thrown that matches no handler ends the process.
int Program::Run(std::vector<std::string> args) noexcept {
  try {
    const int code = Dispatch(std::move(args));
    // Pushes out buffered output before the exit code is handed back.
    std::fflush(stdout);
    return code;
  } catch (const ToolError& e) {
    return Report(e.File(), e.what(), e.Code());
  } catch (const HResultError& e) {
    return Report({}, "failed with HRESULT " + HexResult(e.Code()), ExitCode::kComponent);
  } catch (const std::bad_alloc&) {
    return Report({}, "out of memory", ExitCode::kComponent);
  } catch (const std::exception& e) {
    return Report({}, e.what(), ExitCode::kComponent);
  }
}

}  // namespace telo::flvtool

/*
 * Opens one FLV file in the component, summarises it as text or JSON and prints the result.
 */
#include "tools/flvtool/InfoCommand.h"

#include <cstdio>

#include "tools/flvtool/Arguments.h"
#include "tools/flvtool/FileSummary.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {

int InfoCommand::Run(const std::vector<std::string>& args) {
  const Arguments arguments = Arguments::Parse(args, {{"json", false, ""}});
  arguments.ExpectPositionals(1, 1, "one FLV file: flvtool info FILE [--json]");
  const std::string& path = arguments.Positionals()[0];
  // The text is finished before anything is printed, so a failure leaves no partial output. The
  // summary is taken while the component still has the file open.
  const std::string text = AboutFile(path, [&] {
    FlvComponent component;
    component.Open(path);
    const FileSummary summary = FileSummary::Of(component, path);
    return arguments.Has("json") ? summary.Json() + "\n" : summary.Text();
  });
  std::fputs(text.c_str(), stdout);
  return 0;
}

}  // namespace telo::flvtool

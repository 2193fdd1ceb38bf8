/*
 * Turns the command line into a sheet layout, checks for codecs, then opens the file, has the
 * contact sheet made and writes it as a PNG. A sheet with some pictures missing is still written
 * but ends with the component exit code; one without pictures is not written at all.
 */
#include "tools/flvtool/ThumbsCommand.h"

#include <cstdio>

#include "tools/flvtool/Arguments.h"
#include "tools/flvtool/CodecCheck.h"
#include "tools/flvtool/ContactSheet.h"
#include "tools/flvtool/Messages.h"
#include "tools/flvtool/PngWriter.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

int MakeSheet(const std::string& input, const std::string& output, const SheetLayout& layout) {
  FlvComponent component;
  component.Open(input);
  if (component.VideoTracks() < 1) ThrowFileError(input, "it has no video stream");
  CodecCheck::RequireDecoders("thumbs", component, input, false);
  const PictureSize size = component.VideoPictureSize();
  const Sheet sheet = ContactSheet::Make(component, size.width, size.height, component.VideoDuration(), layout);
  // Thrown before the output is touched.
  if (sheet.pictures == 0) {
    throw ToolError(ExitCode::kComponent, "none of the " + std::to_string(layout.count) +
                                              " pictures could be decoded, so " + DisplayPath(output) +
                                              " was not written");
  }
  // This inner call names the output first. About keeps the first name given, so the outer
  // AboutFile in Run cannot blame the input for a failed write.
  AboutFile(output, [&] { PngWriter::Write(sheet.image, output); });
  std::printf("%s: %d pictures, %dx%d\n", DisplayPath(output).c_str(), sheet.pictures, sheet.image.Width(),
              sheet.image.Height());
  // With 12 pictures asked for and 10 made, the sheet stays, the message says 2 of 12, and the
  // exit code is 1.
  if (sheet.pictures == layout.count) return 0;
  PrintProblem(input, std::to_string(layout.count - sheet.pictures) + " of " + std::to_string(layout.count) +
                          " pictures could not be decoded; their cells are empty");
  return static_cast<int>(ExitCode::kComponent);
}

}  // namespace

int ThumbsCommand::Run(const std::vector<std::string>& args) {
  const Arguments a = Arguments::Parse(args, {{"output", true, "o"}, {"count", true, ""}, {"width", true, ""}});
  a.ExpectPositionals(1, 1, "one FLV file: flvtool thumbs FILE -o SHEET.png [--count N] [--width W]");
  const std::string output = a.Required("output");
  SheetLayout layout;
  layout.count = static_cast<int>(a.Integer("count", layout.count, 1, 400));
  layout.thumbWidth = static_cast<int>(a.Integer("width", layout.thumbWidth, 8, 4096));
  // Runs outside AboutFile, so Run does not attach the input's name to a failure here.
  CodecCheck::Require("thumbs");
  const std::string& input = a.Positionals()[0];
  return AboutFile(input, [&] { return MakeSheet(input, output, layout); });
}

}  // namespace telo::flvtool

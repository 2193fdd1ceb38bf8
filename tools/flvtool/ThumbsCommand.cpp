#include "tools/flvtool/ThumbsCommand.h"

#include <cstdio>

#include "tools/flvtool/Arguments.h"
#include "tools/flvtool/ContactSheet.h"
#include "tools/flvtool/PngWriter.h"
#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {

int ThumbsCommand::Run(const std::vector<std::string>& args) {
  const Arguments a = Arguments::Parse(args, {{"output", true, "o"}, {"count", true, ""}, {"width", true, ""}});
  a.ExpectPositionals(1, 1, "one FLV file: flvtool thumbs FILE -o SHEET.png [--count N] [--width W]");
  const std::string output = a.Required("output");
  SheetLayout layout;
  layout.count = static_cast<int>(a.Integer("count", layout.count, 1, 400));
  layout.thumbWidth = static_cast<int>(a.Integer("width", layout.thumbWidth, 8, 4096));
  FlvComponent component;
  component.Open(a.Positionals()[0]);
  if (component.VideoTracks() < 1) ThrowFileError(a.Positionals()[0] + " has no video stream");
  const PictureSize size = component.VideoPictureSize();
  const RgbImage sheet = ContactSheet::Make(component, size.width, size.height, component.VideoDuration(), layout);
  PngWriter::Write(sheet, output);
  std::printf("%s: %d pictures, %dx%d\n", output.c_str(), layout.count, sheet.Width(), sheet.Height());
  return 0;
}

}  // namespace telo::flvtool

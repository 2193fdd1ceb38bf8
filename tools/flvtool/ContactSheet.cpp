#include "tools/flvtool/ContactSheet.h"

#include <algorithm>
#include <cmath>

#include "tools/flvtool/PictureConverter.h"
#include "tools/flvtool/ProgressBar.h"
#include "tools/flvtool/ToolError.h"
#include "tools/flvtool/VideoReader.h"

namespace telo::flvtool {
namespace {

constexpr int kGap = 4;
constexpr uint8_t kBackground = 32;

RgbImage Background(int width, int height) {
  RgbImage sheet(width, height);
  for (int y = 0; y < height; ++y) std::fill_n(sheet.Row(y), static_cast<size_t>(width) * 3, kBackground);
  return sheet;
}

}  // namespace

Sheet ContactSheet::Make(FlvComponent& component, int width, int height, double durationMs, const SheetLayout& layout) {
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(layout.count))));
  const int rows = (layout.count + columns - 1) / columns;
  const int thumbHeight =
      std::max(1, static_cast<int>(std::lround(static_cast<double>(layout.thumbWidth) * height / width)));
  Sheet sheet{Background(kGap + columns * (layout.thumbWidth + kGap), kGap + rows * (thumbHeight + kGap))};
  const PictureConverter converter(width, height);
  VideoReader reader(component);
  ProgressBar bar("thumbing", "pictures");
  for (int i = 0; i < layout.count; ++i) {
    bar.Update(static_cast<double>(i) / layout.count, i, layout.count);
    component.Seek(durationMs * i / layout.count);
    DeliveredPicture picture;
    if (!reader.Next(picture)) continue;  // nothing from here to the end decoded: the cell stays empty
    const RgbImage thumb = converter.ToI420(picture.frame.get()).ToRgb().Scaled(layout.thumbWidth, thumbHeight);
    sheet.image.Paste(thumb, kGap + (i % columns) * (layout.thumbWidth + kGap),
                      kGap + (i / columns) * (thumbHeight + kGap));
    ++sheet.pictures;
  }
  return sheet;
}

}  // namespace telo::flvtool

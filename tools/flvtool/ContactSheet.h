// A grid of pictures taken at evenly spaced times of an open file, each reached with Seek.
#pragma once

#include "tools/flvtool/FlvComponent.h"
#include "tools/flvtool/RgbImage.h"

namespace telo::flvtool {

struct SheetLayout {
  int count = 12;
  int thumbWidth = 160;  // height follows the picture's aspect
};

struct Sheet {
  RgbImage image;
  int pictures = 0;  // cells filled; the others had no picture that decoded
};

class ContactSheet {
 public:
  // width, height: the picture size the file declares; duration: its video length.
  static Sheet Make(FlvComponent& component, int width, int height, double durationMs, const SheetLayout& layout);
};

}  // namespace telo::flvtool

// Pictures to encode whose frames can be told apart, and how near a decoded one comes.
#pragma once

#include "medialib/backend/Backend.h"

namespace telo::test {

// A smooth moving pattern with a box sliding across it: frame t of a sequence, I420 with
// tight planes. Even sizes only.
medialib::Picture MovingPattern(int t, int width = 176, int height = 144);
medialib::PictureView View(const medialib::Picture& picture);
// Of the luma planes; 99 for equal ones.
double LumaPsnr(const medialib::Picture& a, const medialib::Picture& b);

}  // namespace telo::test

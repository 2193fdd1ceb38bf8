// What a component delivers from a real media library, in the terms ffmpeg's own decode of a
// fixture is written in: pictures as tight I420 planes, fixture lists of numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win.h"

namespace telo::test {

// The first number of each line of a text file.
std::vector<double> FirstColumn(const std::string& path);

// A delivered picture of the media library (ColorSpace_I420 expected) as tight planes, from
// the frame's own layout; test failures and no bytes for anything else.
std::vector<uint8_t> PictureBytes(IUnknown* delivered);

}  // namespace telo::test

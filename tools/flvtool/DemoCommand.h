// flvtool demo [DIR]: the whole round trip in one command. Makes ten seconds of a moving
// test pattern and a tone, writes DIR/demo.flv through the component, opens it again,
// decodes every picture, writes the sound to DIR/demo.wav and a contact sheet to
// DIR/demo-sheet.png, and prints what it made.
#pragma once

#include <string>
#include <vector>

namespace telo::flvtool {

class DemoCommand {
 public:
  static int Run(const std::vector<std::string>& args);
};

}  // namespace telo::flvtool

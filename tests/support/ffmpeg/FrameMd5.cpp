/*
 * Makes lower-case hex MD5 sums and reads the expected ones from a fixture, so that both compare
 * as plain strings.
 */
#include "support/ffmpeg/FrameMd5.h"

#include <sstream>

#include "support/TempFile.h"

extern "C" {
#include <libavutil/md5.h>
}

namespace telo::test {

std::string Md5Hex(const uint8_t* bytes, size_t size) {
  uint8_t digest[16];
  av_md5_sum(digest, bytes, size);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (uint8_t b : digest) text += {kHex[b >> 4], kHex[b & 15]};
  return text;
}

std::vector<std::string> FramemdSums(const std::string& name) {
  std::vector<std::string> md5s;
  std::istringstream lines(ReadTextFile(FixturePath(name + ".framemd5")));
  for (std::string line; std::getline(lines, line);) {
    // The sum is the last field. Without a space, rfind gives npos, npos + 1 is 0, and the whole
    // line is taken.
    if (!line.empty() && line[0] != '#') md5s.push_back(line.substr(line.rfind(' ') + 1));
  }
  return md5s;
}

}  // namespace telo::test

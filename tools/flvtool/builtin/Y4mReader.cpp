/*
 * Reads raw 4:2:0 video one picture at a time. The constructor checks the signature line and
 * parses the header, which fixes the size and rate for the whole stream. ReadPicture relies on
 * that size to know how many bytes follow a FRAME line, and works out times from the picture
 * number and the rate. A malformed field or a picture cut short ends in a file error.
 */
#include "tools/flvtool/builtin/Y4mReader.h"

#include <cstdlib>
#include <sstream>

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

constexpr size_t kMaxHeaderBytes = 4096;
constexpr int kMaxDimension = 16384;

bool ParsePositive(const std::string& text, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number from 1 to 16384 * 64 = 1048576, so the cast to int cannot
  // overflow; "12x", "0" and an empty text fail.
  if (end == text.c_str() || *end != '\0' || parsed <= 0 || parsed > kMaxDimension * 64) return false;
  value = static_cast<int>(parsed);
  return true;
}

// Takes a fraction such as 30000:1001, which gives about 29.97. A zero on either side fails, so
// the division is always defined.
bool ParseRate(const std::string& text, double& rate) {
  const size_t colon = text.find(':');
  int num = 0, den = 0;
  if (colon == std::string::npos || !ParsePositive(text.substr(0, colon), num) ||
      !ParsePositive(text.substr(colon + 1), den))
    return false;
  rate = static_cast<double>(num) / den;
  return true;
}

}  // namespace

Y4mReader::Y4mReader(const std::string& path) : m_file(path) {
  std::string line;
  if (!m_file.ReadLine(line, kMaxHeaderBytes) || line.rfind("YUV4MPEG2 ", 0) != 0)
    ThrowFileError(path, "not a YUV4MPEG2 file");
  ParseHeader(line);
}

void Y4mReader::ParseHeader(const std::string& line) {
  // Skips the ten characters of the signature and its space, which the constructor has matched.
  std::istringstream tokens(line.substr(10));
  std::string token;
  while (tokens >> token) {
    const std::string value = token.substr(1);
    bool ok = true;
    switch (token[0]) {
      case 'W':
        ok = ParsePositive(value, m_info.width) && m_info.width <= kMaxDimension;
        break;
      case 'H':
        ok = ParsePositive(value, m_info.height) && m_info.height <= kMaxDimension;
        break;
      case 'F':
        ok = ParseRate(value, m_info.frameRate);
        break;
      case 'C':
        ok = value.rfind("420", 0) == 0;
        break;
      case 'I':
        ok = value == "p" || value == "?";
        break;
      default:
        break;  // aspect ratio and extensions do not matter here
    }
    if (!ok) ThrowFileError(m_file.Path(), "unsupported y4m header field " + token + " (4:2:0, progressive only)");
  }
  if (m_info.width == 0 || m_info.height == 0) ThrowFileError(m_file.Path(), "the y4m header has no size");
  // ReadPicture divides by the rate, so it has to be positive from here on.
  if (m_info.frameRate <= 0) m_info.frameRate = 25.0;
}

bool Y4mReader::ReadPicture(InputPicture& picture) {
  if (m_dropped) return false;
  std::string line;
  if (!m_file.ReadLine(line, kMaxHeaderBytes)) return false;
  // Only the start is compared, so parameters after the word are accepted and ignored.
  if (line.rfind("FRAME", 0) != 0) ThrowFileError(m_file.Path(), "a frame does not start with FRAME");
  picture.picture = I420Picture(m_info.width, m_info.height);
  std::vector<uint8_t>& bytes = picture.picture.Bytes();
  if (m_file.Read(bytes.data(), bytes.size()) != bytes.size())
    ThrowFileError(m_file.Path(), "the last frame is cut short");
  // The fourth picture at 25 per second gets 3 * 1000 / 25 = 120 ms.
  picture.timeMs = static_cast<double>(m_frames++) * 1000.0 / m_info.frameRate;
  return true;
}

}  // namespace telo::flvtool

/*
 * Runs a shell command, collects its standard output and turns that text into lines and numbers a
 * test can compare. Probe builds the ffprobe command on top of RunPeer, and the two stream timing
 * functions take the earliest start and the latest end over the packets it lists. Times arrive in
 * seconds and leave in milliseconds.
 */
#include "peer/PeerProgram.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace telo::test {

std::string RunPeer(const std::string& commandLine) {
  struct Closer {
    // pclose waits for the command, and its exit status is dropped here: a command that fails
    // shows only as missing or short output.
    void operator()(std::FILE* f) const { pclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> pipe(popen(commandLine.c_str(), "r"));
  if (!pipe) throw std::runtime_error("cannot run " + commandLine);
  std::string out;
  char buffer[4096];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe.get())) > 0) out.append(buffer, got);
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Reading stops at the first word that is not a number, so "0.5,N/A" gives just {0.5}. Callers
// check the size before they index.
std::vector<double> Numbers(const std::string& line) {
  std::string spaced = line;
  for (char& c : spaced) {
    if (c == ',' || c == '\t') c = ' ';
  }
  std::istringstream in(spaced);
  std::vector<double> numbers;
  double value = 0;
  while (in >> value) numbers.push_back(value);
  return numbers;
}

std::string Fixture(const std::string& name) { return std::string(TELO_FIXTURE_DIR) + "/" + name; }
std::string Joined(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

std::string Probe(const std::string& path, const std::string& stream, const std::string& entries) {
  return RunPeer("ffprobe -v error -count_packets -select_streams " + stream + " -show_entries " + entries +
                 " -of csv=p=0 '" + path + "'");
}

double StreamStartMs(const std::string& path, const std::string& stream) {
  // Below zero means no packet yet; a stream without packets ends up as 0.
  double start = -1;
  for (const std::string& line : Lines(Probe(path, stream, "packet=pts_time"))) {
    const std::vector<double> v = Numbers(line);
    if (!v.empty() && (start < 0 || v[0] < start)) start = v[0];
  }
  return start < 0 ? 0 : start * 1000;
}

double StreamEndMs(const std::string& path, const std::string& stream, double* longestPacketMs) {
  double end = 0, previous = -1;
  *longestPacketMs = 0;
  for (const std::string& line : Lines(Probe(path, stream, "packet=pts_time,duration_time"))) {
    const std::vector<double> v = Numbers(line);  // the duration is missing when ffprobe says N/A
    if (v.empty()) continue;
    // Without a duration, packets at 0.040 and 0.080 give the second one 0.040; the first packet
    // has none before it and counts as 0.
    const double duration = v.size() > 1 ? v[1] : previous >= 0 ? v[0] - previous : 0;
    previous = v[0];
    // The maximum, not the last line: with B-frames the packet listed last need not be the one
    // shown last.
    end = std::max(end, (v[0] + duration) * 1000);
    *longestPacketMs = std::max(*longestPacketMs, duration * 1000);
  }
  return end;
}

}  // namespace telo::test

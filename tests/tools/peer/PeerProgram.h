// Native only: the programs the tool is compared with (ffprobe, ffmpeg, jq), run through
// the shell; their standard output comes back.
#pragma once

#include <string>
#include <vector>

namespace telo::test {

std::string RunPeer(const std::string& commandLine);
std::vector<std::string> Lines(const std::string& text);
// Numbers of a line, split at commas, tabs or spaces.
std::vector<double> Numbers(const std::string& line);

std::string Fixture(const std::string& name);  // the shared test files
std::string Joined(const std::string& folder, const std::string& name);

// ffprobe's entries (csv, no keys) for one stream, packets counted.
std::string Probe(const std::string& path, const std::string& stream, const std::string& entries);
// ms of the stream's earliest packet, as ffprobe times it.
double StreamStartMs(const std::string& path, const std::string& stream);
// The end of a stream as ffprobe sees it: its last packet's time plus its duration, in
// ms. Where ffprobe gives no duration (ADPCM tags, some video), the gap to the packet
// before stands in. longestPacketMs: the longest packet, the tolerance of a comparison.
double StreamEndMs(const std::string& path, const std::string& stream, double* longestPacketMs);

}  // namespace telo::test

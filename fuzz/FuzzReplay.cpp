// A fuzz target's own code run once over each regression file of its kind, without
// libFuzzer: what the target calls a finding (a sanitizer report, an abort) fails the run.
// Arguments: the regressions folder and the file ending (".flv", ".mp3").
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// ctest counts this as skipped rather than passed.
constexpr int kNothingToReplay = 77;

std::vector<std::filesystem::path> FilesEndingIn(const std::filesystem::path& folder, const std::string& ending) {
  std::vector<std::filesystem::path> files;
  if (!std::filesystem::is_directory(folder)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ending) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s REGRESSIONS_FOLDER .ENDING\n", argv[0]);
    return 2;
  }
  const auto files = FilesEndingIn(argv[1], argv[2]);
  if (files.empty()) {
    std::printf("no %s files in %s\n", argv[2], argv[1]);
    return kNothingToReplay;
  }
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  for (const auto& file : files) {
    std::printf("replaying %s\n", file.filename().c_str());
    std::fflush(stdout);
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  }
  std::printf("%zu files replayed\n", files.size());
  return 0;
}

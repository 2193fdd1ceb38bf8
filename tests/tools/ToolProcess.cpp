#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace telo::test {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

std::string Quoted(const std::string& word) { return "\"" + word + "\""; }

}  // namespace

std::string ScratchFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(TELO_SCRATCH_DIR) / (TestName() + "." + name);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder.string();
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored) && std::filesystem::file_size(path, ignored) > 0;
}

ToolRun RunTool(const std::vector<std::string>& args) {
  // A folder per run: under Wine the last run's output files can still be held open.
  static int runs = 0;
  const std::string folder = ScratchFolder("run" + std::to_string(++runs));
  const std::string out = (std::filesystem::path(folder) / "stdout.txt").string();
  const std::string err = (std::filesystem::path(folder) / "stderr.txt").string();
  std::string line = Quoted(FLVTOOL_PROGRAM);
  for (const std::string& arg : args) line += " " + Quoted(arg);
  line += " > " + Quoted(out) + " 2> " + Quoted(err);
  ToolRun run;
  run.exitCode = ExitCodeOf(std::system(ShellLine(line).c_str()));
  run.out = Slurp(out);
  run.err = Slurp(err);
  return run;
}

}  // namespace telo::test

/*
 * Runs a program through the platform's shell and hands back its exit code with everything it
 * wrote to stdout and stderr. RunProgram gives each run a numbered scratch folder, redirects both
 * streams into files there and reads them back once RunShell returns. Scratch folders carry the
 * running test's name, which keeps the files of differently named tests apart.
 */
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace telo::test {
namespace {

std::string TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // With no test running, as in SetUpTestSuite, GoogleTest returns null here and the name becomes
  // "global".
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
  for (char& c : name) {
    // Parameterized tests have slashes in their names; left in, each would start a nested folder.
    if (c == '/') c = '_';
  }
  return name;
}

std::string Quoted(const std::string& word) { return "\"" + word + "\""; }

}  // namespace

std::string ReadText(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string ScratchFolder(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(TELO_SCRATCH_DIR) / (TestName() + "." + name);
  std::error_code ignored;
  // A second call with the same name in one test wipes what the first left there. A failed removal
  // is passed over, but create_directories throws when it cannot make the folder.
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder);
  return folder.string();
}

bool FileExists(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path file = std::filesystem::u8path(path);
  return std::filesystem::is_regular_file(file, ignored) && std::filesystem::file_size(file, ignored) > 0;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder)))
    names.push_back(entry.path().filename().u8string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ToolFixture(const std::string& name) { return std::string(TELO_TOOL_FIXTURE_DIR) + "/" + name; }

ToolRun RunTool(const std::vector<std::string>& args) { return RunProgram(FLVTOOL_PROGRAM, args); }

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& args) {
  // A folder per run: under Wine the last run's output files can still be held open.
  static int runs = 0;
  const std::string folder = ScratchFolder("run" + std::to_string(++runs));
  const std::string out = (std::filesystem::path(folder) / "stdout.txt").string();
  const std::string err = (std::filesystem::path(folder) / "stderr.txt").string();
  std::string line = Quoted(program);
  for (const std::string& arg : args) line += " " + Quoted(arg);
  line += " > " + Quoted(out) + " 2> " + Quoted(err);
  ToolRun run;
  run.exitCode = RunShell(line);
  run.out = ReadText(out);
  run.err = ReadText(err);
  return run;
}

}  // namespace telo::test

// How the tool names files and reports problems: paths printed in the platform's own
// separator style, every problem on its own line after "flvtool: " and the file's name.
#pragma once

#include <string>

namespace telo::flvtool {

// The UTF-8 path with the platform's preferred separators ("Z:\a\b.flv" on Windows).
std::string DisplayPath(const std::string& path);
// path/name, in the platform's separator style.
std::string JoinPath(const std::string& folder, const std::string& name);
// Creates the folder and its parents; throws ToolError (file error) about it.
void CreateFolder(const std::string& path);

// "flvtool: FILE: TEXT" on stderr; without a file, "flvtool: TEXT".
void PrintProblem(const std::string& file, const std::string& text);

}  // namespace telo::flvtool

#include "tools/flvtool/Arguments.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/flvtool/ToolError.h"

namespace telo::flvtool {
namespace {

const OptionDecl* Find(const std::vector<OptionDecl>& declared, const std::string& word) {
  for (const OptionDecl& option : declared) {
    if (word == "--" + option.name || (!option.alias.empty() && word == "-" + option.alias)) return &option;
  }
  return nullptr;
}

std::string Range(double least, double most) {
  char text[96];
  std::snprintf(text, sizeof(text), "%g to %g", least, most);
  return text;
}

}  // namespace

Arguments Arguments::Parse(const std::vector<std::string>& args, const std::vector<OptionDecl>& declared) {
  Arguments parsed;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word.size() < 2 || word[0] != '-') {
      parsed.m_positionals.push_back(word);
      continue;
    }
    const OptionDecl* option = Find(declared, word);
    if (!option) ThrowUsage("unknown option " + word);
    if (!option->takesValue) {
      parsed.m_flags.insert(option->name);
      continue;
    }
    if (i + 1 >= args.size()) ThrowUsage(word + " needs a value");
    parsed.m_values[option->name] = args[++i];
  }
  return parsed;
}

void Arguments::ExpectPositionals(size_t least, size_t most, const std::string& what) const {
  if (m_positionals.size() < least || m_positionals.size() > most) ThrowUsage("expected " + what);
}

std::optional<std::string> Arguments::Value(const std::string& name) const {
  const auto found = m_values.find(name);
  if (found == m_values.end()) return std::nullopt;
  return found->second;
}

std::string Arguments::Required(const std::string& name) const {
  const auto value = Value(name);
  if (!value) ThrowUsage("--" + name + " is required");
  return *value;
}

double Arguments::Number(const std::string& name, double fallback, double least, double most) const {
  const auto text = Value(name);
  if (!text) return fallback;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text->c_str(), &end);
  if (end == text->c_str() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < least || value > most)
    ThrowUsage("--" + name + " takes a number from " + Range(least, most) + ", not " + *text);
  return value;
}

long Arguments::Integer(const std::string& name, long fallback, long least, long most) const {
  const auto text = Value(name);
  if (!text) return fallback;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text->c_str(), &end, 10);
  if (end == text->c_str() || *end != '\0' || errno != 0 || value < least || value > most)
    ThrowUsage("--" + name + " takes a whole number from " + Range(least, most) + ", not " + *text);
  return value;
}

}  // namespace telo::flvtool

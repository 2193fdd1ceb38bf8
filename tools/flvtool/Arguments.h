// One command's arguments: positionals in order, and the options the command declares
// ("--name VALUE" or a bare "--flag"). Anything undeclared is a usage error.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace telo::flvtool {

struct OptionDecl {
  std::string name;  // without the dashes
  bool takesValue;
  std::string alias;  // a one-letter short form such as "o", or empty
};

class Arguments {
 public:
  // args: everything after the command name.
  static Arguments Parse(const std::vector<std::string>& args, const std::vector<OptionDecl>& declared);

  const std::vector<std::string>& Positionals() const noexcept { return m_positionals; }
  // Throws a usage error unless the count lies in [least, most].
  void ExpectPositionals(size_t least, size_t most, const std::string& what) const;
  bool Has(const std::string& name) const { return m_flags.count(name) || m_values.count(name); }
  std::optional<std::string> Value(const std::string& name) const;
  std::string Required(const std::string& name) const;
  double Number(const std::string& name, double fallback, double least, double most) const;
  long Integer(const std::string& name, long fallback, long least, long most) const;

 private:
  std::vector<std::string> m_positionals;
  std::map<std::string, std::string> m_values;
  std::set<std::string> m_flags;
};

}  // namespace telo::flvtool

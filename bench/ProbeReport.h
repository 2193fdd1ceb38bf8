// The key=value lines a probe prints, looked up by key.
#pragma once

#include <map>
#include <string>

namespace telo::bench {

class ProbeReport {
 public:
  explicit ProbeReport(const std::string& text);
  bool Has(const std::string& key) const { return m_values.count(key) != 0; }
  // Raises std::runtime_error naming the key when it is missing or not a number.
  double Number(const std::string& key) const;

 private:
  std::map<std::string, std::string> m_values;
};

}  // namespace telo::bench

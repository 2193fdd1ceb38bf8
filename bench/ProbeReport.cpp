/*
 * Splits a probe's output into a map of strings once, and converts a value to a number only when
 * it is asked for.
 */
#include "ProbeReport.h"

#include <sstream>
#include <stdexcept>

namespace telo::bench {

ProbeReport::ProbeReport(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t equals = line.find('=');
    // Lines without '=' are skipped; a key that comes twice keeps its last value.
    if (equals != std::string::npos) m_values[line.substr(0, equals)] = line.substr(equals + 1);
  }
}

double ProbeReport::Number(const std::string& key) const {
  const auto found = m_values.find(key);
  if (found == m_values.end()) throw std::runtime_error("the probe reported no " + key);
  try {
    return std::stod(found->second);
  } catch (const std::exception&) {
    throw std::runtime_error("the probe's " + key + " is not a number: " + found->second);
  }
}

}  // namespace telo::bench

// A progress bar on stderr, one line redrawn in place: a label, the bar, the percent, and
// where counting makes sense the items done and the time taken. It draws only when the
// program enabled bars (stderr a terminal, no --quiet), and clears its line when it goes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace telo::flvtool {

class ProgressBar {
 public:
  // Set once at start.
  static void Enable(bool on) noexcept;
  static bool Enabled() noexcept;

  // unit: what Update counts ("frames", "pictures"), or empty for a bare percent.
  explicit ProgressBar(std::string label, std::string unit = {});
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // fraction in [0, 1], or negative when unknown (no bar, only the count); done and
  // total count units (total 0: unknown).
  void Update(double fraction, int64_t done = 0, int64_t total = 0);

  // The line as drawn: "decoding [########            ]  40%  100/250 frames  0:04".
  static std::string Line(const std::string& label, double fraction, const std::string& unit, int64_t done,
                          int64_t total, int64_t seconds);

 private:
  void Draw(const std::string& line);

  std::string m_label;
  std::string m_unit;
  std::chrono::steady_clock::time_point m_start;
  std::chrono::steady_clock::time_point m_lastDraw;
  int m_lastPercent = -1;
  size_t m_drawnLength = 0;
};

}  // namespace telo::flvtool

/*
 * Draws a status line on stderr and keeps rewriting it in place. Update decides whether a redraw
 * is due, Line builds the text from its arguments alone, and Draw prints it after a carriage
 * return. Draw also records the widest line so far, which the destructor blanks out. A
 * process-wide switch turns Update into a no-op.
 */
#include "tools/flvtool/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace telo::flvtool {
namespace {

constexpr int kBarWidth = 24;
// Redraws closer together than this only show a new percent.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

bool g_enabled = false;

// Minutes are not carried into hours: 125 seconds give "2:05" and 3725 give "62:05".
std::string Elapsed(int64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace

void ProgressBar::Enable(bool on) noexcept { g_enabled = on; }
bool ProgressBar::Enabled() noexcept { return g_enabled; }

ProgressBar::ProgressBar(std::string label, std::string unit)
    : m_label(std::move(label)), m_unit(std::move(unit)), m_start(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() {
  // Nothing was drawn, as when bars are disabled, so stderr is left untouched.
  if (m_drawnLength == 0) return;
  std::fprintf(stderr, "\r%s\r", std::string(m_drawnLength, ' ').c_str());
  std::fflush(stderr);
}

std::string ProgressBar::Line(const std::string& label, double fraction, const std::string& unit, int64_t done,
                              int64_t total, int64_t seconds) {
  std::string line = label;
  // The bar is left out only when the fraction is unknown and there is a unit to count. Without a
  // unit an unknown fraction shows as 0%.
  if (fraction >= 0 || unit.empty()) {
    fraction = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // Both conversions round down, so 0.995 gives 23 of 24 marks and 99%; the full bar and 100%
    // wait for a fraction of 1.
    const int filled = static_cast<int>(fraction * kBarWidth);
    char percent[8];
    std::snprintf(percent, sizeof(percent), "%3d%%", static_cast<int>(fraction * 100));
    line += " [" + std::string(static_cast<size_t>(filled), '#') +
            std::string(static_cast<size_t>(kBarWidth - filled), ' ') + "] " + percent;
  }
  if (unit.empty()) return line;
  line += "  " + std::to_string(done) + (total > 0 ? "/" + std::to_string(total) : "") + " " + unit;
  return line + "  " + Elapsed(seconds);
}

void ProgressBar::Update(double fraction, int64_t done, int64_t total) {
  if (!g_enabled) return;
  const auto now = std::chrono::steady_clock::now();
  const int percent = std::isfinite(fraction) ? static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 100) : 0;
  const bool first = m_lastPercent < 0;
  // A new percent is drawn at once, while the same percent waits out the interval so that count
  // and time still move. The initial -1 in m_lastPercent lets the first call through.
  if (!first && percent == m_lastPercent && now - m_lastDraw < kRedrawInterval) return;
  m_lastPercent = percent;
  m_lastDraw = now;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - m_start).count();
  Draw(Line(m_label, fraction, m_unit, done, total, seconds));
}

void ProgressBar::Draw(const std::string& line) {
  // Spaces cover what a longer previous line would leave standing to the right.
  const std::string padding(m_drawnLength > line.size() ? m_drawnLength - line.size() : 0, ' ');
  std::fprintf(stderr, "\r%s%s", line.c_str(), padding.c_str());
  std::fflush(stderr);
  // Never shrinks, so the destructor blanks the full width ever used.
  m_drawnLength = std::max(m_drawnLength, line.size());
}

}  // namespace telo::flvtool

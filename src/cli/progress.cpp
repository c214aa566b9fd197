#include "cli/progress.h"

#include <algorithm>
#include <chrono>
#include <ostream>

namespace gcrcrit::cli {
namespace {

constexpr double kProgressRefresh = 0.25;  // seconds between refreshes

double seconds_now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Progress::Progress(std::ostream& err, std::string label, std::size_t total, bool enabled,
                   double delay)
    : err_(err),
      label_(std::move(label)),
      total_(total),
      enabled_(enabled),
      delay_(delay),
      started_(seconds_now()) {}

void Progress::show(std::size_t done) {
  if (!enabled_ || done >= total_) return;
  const double now = seconds_now();
  const double elapsed = now - started_;
  if (elapsed < delay_ || now - shown_at_ < kProgressRefresh) return;
  shown_at_ = now;
  std::string line = label_ + std::to_string(done) + " of " + std::to_string(total_) + " values";
  if (done > 0) {
    const double left = elapsed / double(done) * double(total_ - done);
    line += ", about " + std::to_string(static_cast<long long>(left + 0.5)) + " s left";
  }
  const std::size_t width = line.size();
  if (width < width_) line += std::string(width_ - width, ' ');
  err_ << '\r' << line << std::flush;
  width_ = std::max(width, width_);
}

void Progress::clear() {
  if (width_ == 0) return;
  err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
  width_ = 0;
}

}  // namespace gcrcrit::cli

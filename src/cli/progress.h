#pragma once
// A progress line on standard error ("table: 1200 of 10000 values, about 8 s
// left"), shown once the work has taken `delay` seconds (kProgressDelay unless
// the caller sets another), refreshed at most every quarter second, and erased
// by clear() (before any other diagnostic and at the end).  Disabled, it
// writes nothing.

#include <cstddef>
#include <iosfwd>
#include <string>

namespace gcrcrit::cli {

inline constexpr double kProgressDelay = 1.0;

class Progress {
 public:
  Progress(std::ostream& err, std::string label, std::size_t total, bool enabled,
           double delay = kProgressDelay);
  void show(std::size_t done);
  void clear();

 private:
  std::ostream& err_;
  std::string label_;
  std::size_t total_;
  bool enabled_;
  double delay_;
  double started_;
  double shown_at_ = 0;
  std::size_t width_ = 0;  // of the line on screen, 0 when none is
};

}  // namespace gcrcrit::cli

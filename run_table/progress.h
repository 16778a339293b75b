#pragma once
// A run's progress on a terminal: one line on standard error, redrawn in place a few times
// a second, with a bar, the records done, records per second and the time left.

#include <chrono>
#include <cstddef>
#include <string>

namespace run_table {

class Progress {
 public:
  // Shows nothing unless `shown` (standard error is a terminal); `what` follows the counts
  // ("tables of about 9.7 GB").
  Progress(size_t total, bool shown, std::string what = "");
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  // Clears the line.
  ~Progress();

  void advance(size_t done);

 private:
  void draw(size_t done, std::chrono::steady_clock::time_point now);

  size_t total_;
  std::string what_;
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_, last_;
};

}  // namespace run_table

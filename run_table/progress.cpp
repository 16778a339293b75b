/*
 * Draws a run's progress line on standard error from the count its caller passes and the time
 * since construction. The first draw waits a full interval as later ones do, so a run shorter than
 * that prints nothing, and the destructor erases only a line that was drawn.
 */
#include "run_table/progress.h"

#include <cstdio>
#include <string>
#include <utility>

namespace run_table {

namespace {

constexpr auto kRedraw = std::chrono::milliseconds(200);
constexpr int kBarWidth = 30;

// Rounds to the nearest second before splitting: 3725.6 becomes 3726, shown as 1:02:06.
std::string clock_text(double seconds) {
  const long whole = static_cast<long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

}  // namespace

Progress::Progress(size_t total, bool shown, std::string what)
    : total_(total), what_(std::move(what)), shown_(shown), start_(std::chrono::steady_clock::now()), last_(start_) {}

Progress::~Progress() {
  if (drawn_) std::fputs("\r\033[K", stderr);
}

void Progress::advance(size_t done) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < kRedraw) return;
  last_ = now;
  draw(done, now);
}

void Progress::draw(size_t done, std::chrono::steady_clock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  const double part = total_ > 0 ? static_cast<double>(done) / static_cast<double>(total_) : 1;
  // Rounds down: 50 of 200 gives 7.5, so 7 marks and 23 spaces. done must not exceed total_, or
  // the padding's width turns negative and the count left wraps around.
  const int filled = static_cast<int>(part * kBarWidth);
  const std::string bar = std::string(static_cast<size_t>(filled), '#') +
                          std::string(static_cast<size_t>(kBarWidth - filled), ' ');
  const std::string left = rate > 0 ? clock_text(static_cast<double>(total_ - done) / rate) : "?";
  std::fprintf(stderr, "\r[%s] %zu/%zu records, %.0f records/s, %s left%s%s\033[K", bar.c_str(),
               done, total_, rate, left.c_str(), what_.empty() ? "" : ", ", what_.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace run_table

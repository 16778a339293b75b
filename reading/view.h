#pragma once
// The view and the bar scale a picture is drawn with, as the server's pages and the Python
// module ask for them: turns of `step_fi` about x, y and z (negative: the other way), then
// the scale doubled (negative: halved) that many times. The picture is drawn by the keys
// that make the view from the start-up view, as camview-render --keys takes them.

#include <string>

namespace reading {

struct View {
  int turn_x = 0, turn_y = 0, turn_z = 0;
  int scale = 0;
  // The key script for camview-render's --keys.
  std::string keys() const;
  // As query arguments ("&x=3&scale=-1"; empty for the view at start).
  std::string query() const;
};
inline constexpr int kMostTurns = 126;  // a whole turn and a little
inline constexpr int kMostScaleSteps = 16;

}  // namespace reading

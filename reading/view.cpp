/*
 * Turns a view, held as signed turns about three axes and a scale, into either the keystrokes that
 * reach it or URL query parameters, leaving out whatever is zero.
 */
#include "reading/view.h"

#include <cstdlib>
#include <string_view>

namespace reading {

namespace {

std::string repeated(std::string_view key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key;
  return keys;
}

}  // namespace

std::string View::keys() const {
  std::string keys;
  const struct {
    char axis;
    int turns;
  } axes[] = {{'x', turn_x}, {'y', turn_y}, {'z', turn_z}};
  bool turned = false;
  for (const auto& [axis, turns] : axes) {
    if (turns == 0) continue;
    keys += axis;
    keys += repeated(turns > 0 ? "<right>" : "<left>", std::abs(turns));
    turned = true;
  }
  // The rotation mode shows the frame alone; "p" leaves it with the chart drawn.
  if (turned) keys += 'p';
  // A scale of -2 gives two down keys; zero gives none.
  keys += repeated(scale > 0 ? "<up>" : "<down>", std::abs(scale));
  return keys;
}

// With turn_x 2 and scale -1 this gives "&x=2&scale=-1"; the leading "&" lets it follow earlier
// parameters.
std::string View::query() const {
  std::string query;
  const struct {
    const char* name;
    int value;
  } parts[] = {{"x", turn_x}, {"y", turn_y}, {"z", turn_z}, {"scale", scale}};
  for (const auto& [name, value] : parts) {
    if (value != 0) query += std::string("&") + name + "=" + std::to_string(value);
  }
  return query;
}

}  // namespace reading

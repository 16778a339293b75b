/*
 * Keeps one constant table of keys and builds two texts from it, each in a single pass in table
 * order. A null does or brief drops a row from the text that uses that field, so a row can appear
 * in one text, both or neither. Both builders put the run heading before the first listed row that
 * has with_run set and don't close it again, so the order of the rows decides what is said to need
 * a run.
 */
#include "app/key_help.h"

namespace {

using enum KeyPlace;

// The command loop's keys that need a run come last: --help's sentence and the strip say
// "with a run" once, before them.
constexpr KeyHelp kKeys[] = {
    {kCommandLoop, "r", "read a record", "read a new record from the crate, and redraw", nullptr,
     false},
    {kCommandLoop, "c",
     "read records continuously (a key stops after the record being read, Esc at once)",
     "read, redraw and again, until a key (Esc at once)", "c takes records", false},
    {kCommandLoop, "s", "save the record and the picture",
     "save the record shown and the picture, nothing drawn", "s saves", false},
    {kCommandLoop, "p", "draw the chart", "draw the chart again over the picture", nullptr, false},
    {kCommandLoop, "x, y and z", "rotate", "the rotation mode about that axis", nullptr, false},
    {kCommandLoop, "m", "pan", "the panning mode", nullptr, false},
    {kCommandLoop, "up and down", "scale", "double, halve the bar height scale, and redraw",
     nullptr, false},
    {kCommandLoop, "v", "the start-up view",
     "the view put back as it was at start (the bar scale stays), and redraw", "v start view",
     false},
    {kCommandLoop, "h", "the keys the on-screen help leaves out, in the status strip",
     "the keys the on-screen help leaves out, in the status strip until the next key", "h this",
     false},
    {kCommandLoop, "q", "quit", "quit", nullptr, false},
    {kCommandLoop, "Page Up, Page Down, Home and End", "step through it",
     "the record before, after, the first, the last; drawn as after r, view and scale kept; "
     "without a run nothing",
     "PgUp PgDn Home End step", true},
    {kCommandLoop, "a number and Enter", "go to that record",
     "its record of that number, its digits 0 to 9 (Backspace takes a digit back, any other key "
     "drops the number)",
     "digits Enter go to", true},
    {kCommandLoop, "- and +", "100 records back and on",
     "100 records back, on (cut at the run's ends)", "- + 100 back/on", true},
    {kCommandLoop, "f", "follow the run as it is written",
     "follow it, showing each new record another program writes as it lands, until a key that "
     "steps",
     "f follows", true},
    {kRotation, "left and right", nullptr, "turn the view by 0.05 radian about the axis", nullptr,
     false},
    {kRotation, "x, y and z", nullptr, "switch the axis", nullptr, false},
    {kRotation, "m", nullptr, "on into the panning mode", nullptr, false},
    {kRotation, "p", nullptr, "leave the mode and draw the chart", nullptr, false},
    {kRotation, "e", nullptr, "back to the command loop, nothing drawn", nullptr, false},
    {kRotation, "q", nullptr, "quit", nullptr, false},
    {kPanning, "arrows", nullptr, "move the picture 5 pixels", nullptr, false},
    {kPanning, "x, y and z", nullptr, "the rotation mode; when it ends with m, panning goes on",
     nullptr, false},
    {kPanning, "p, e and q", nullptr, "as in the rotation mode", nullptr, false},
    {kMouse, "left drag", nullptr,
     "across: the y axis's rotation mode and its arrows, one turn for every 5 pixels of the "
     "picture (right and down as the right arrow); up and down: the same about the x axis; "
     "letting go: p",
     nullptr, false},
    {kMouse, "wheel", nullptr, "the up and down arrows", nullptr, false},
    {kWindow, "Alt+Enter", nullptr, "full screen and back, where a window manager runs", nullptr,
     false},
    {kWindow, "closing it", nullptr, "quit, as q does", nullptr, false},
};

}  // namespace

// The span views the static table, so it stays valid for the whole program and the caller frees
// nothing.
std::span<const KeyHelp> key_help() {
  return kKeys;
}

const char* key_place_name(KeyPlace place) {
  switch (place) {
    case kCommandLoop:
      return "command loop";
    case kRotation:
      return "rotation mode";
    case kPanning:
      return "panning mode";
    case kMouse:
      return "mouse";
    case kWindow:
      return "window";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so a compiler can
  // warn when a new place lacks its name.
  return "";
}

// Starts as "Keys of the command loop: r read a record, c read records continuously" and goes on
// in that pattern; the full stop is added once, at the end.
std::string key_help_sentence() {
  std::string text = "Keys of the command loop:";
  bool run_part = false;
  for (const KeyHelp& key : kKeys) {
    if (key.does == nullptr) continue;
    // Taken once, at the first listed row that needs a run. The heading brings its own semicolon
    // and comma, so no separator is added for that row.
    if (key.with_run && !run_part) {
      text += "; with a run open,";
      run_part = true;
    } else if (text.back() != ':') {
      // The text ends in a colon only before the first key, which therefore gets no comma; each
      // later key is parted from the one before it.
      text += ",";
    }
    text.append(" ").append(key.keys).append(" ").append(key.does);
  }
  return text + ".";
}

// Joins its rows as key_help_sentence() does, but from brief and without a full stop: "more keys:
// c takes records, s saves, v start view, h this; with a run: PgUp PgDn Home End step" and so on.
std::string key_help_brief() {
  std::string text = "more keys:";
  bool run_part = false;
  for (const KeyHelp& key : kKeys) {
    if (key.brief == nullptr) continue;
    if (key.with_run && !run_part) {
      text += "; with a run:";
      run_part = true;
    } else if (text.back() != ':') {
      // The colon of the run heading does not suppress a comma later, because its first key is
      // appended in the same pass.
      text += ",";
    }
    text.append(" ").append(key.brief);
  }
  return text;
}

#include "app/key_help.h"

#include <iterator>

namespace {

constexpr KeyHelp kKeys[] = {
    {"r", "read a record", nullptr, false},
    {"c", "read records continuously (a key stops after the record being read, Esc at once)",
     "c takes records", false},
    {"s", "save the record and the picture", "s saves", false},
    {"p", "draw the chart", nullptr, false},
    {"x y z", "rotate", nullptr, false},
    {"m", "pan", nullptr, false},
    {"up/down", "scale", nullptr, false},
    {"v", "the start-up view", "v start view", false},
    {"h", "the keys the on-screen help leaves out, in the status strip", "h this", false},
    {"q", "quit", nullptr, false},
    {"Page Up, Page Down, Home and End", "step through it", "PgUp PgDn Home End step",
     true},
    {"a number and Enter", "go to that record", "digits Enter go to", true},
    {"- and +", "100 records back and on", "- + 100 back/on", true},
    {"f", "follow the run as it is written", "f follows", true},
};

}  // namespace

std::span<const KeyHelp> key_help() {
  return kKeys;
}

std::string key_help_sentence() {
  std::string text = "Keys of the command loop:";
  bool run_part = false;
  for (const KeyHelp& key : kKeys) {
    if (key.with_run && !run_part) {
      text += "; with a run open,";
      run_part = true;
    } else if (&key != std::begin(kKeys)) {
      text += ",";
    }
    text.append(" ").append(key.keys).append(" ").append(key.does);
  }
  return text + ".";
}

std::string key_help_brief() {
  std::string text = "more keys:";
  bool run_part = false;
  for (const KeyHelp& key : kKeys) {
    if (key.brief == nullptr) continue;
    if (key.with_run && !run_part) {
      text += "; with a run:";
      run_part = true;
    } else if (text.back() != ':') {
      text += ",";
    }
    text.append(" ").append(key.brief);
  }
  return text;
}

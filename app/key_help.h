#pragma once
// What the window's keys and gestures do, in one table: --help says it of the command
// loop's keys, the manual page's table of the keys is made from it at build time, and the
// key h puts the keys that the on-screen help picture (the old program's, kept as it was)
// leaves out into the window's status strip.

#include <span>
#include <string>

// Where a key acts: a mode of the program, or the window around it.
enum class KeyPlace { kCommandLoop, kRotation, kPanning, kMouse, kWindow };

struct KeyHelp {
  KeyPlace place;
  const char* keys;    // "c", "Page Up, Page Down, Home and End"
  const char* does;    // --help's words after the keys; null for a key outside the command loop
  const char* manual;  // the manual page's words, in full
  const char* brief;   // the strip's words, "c takes records"; null for a key the picture shows
  bool with_run;       // only with a run open
};

std::span<const KeyHelp> key_help();

// "command loop", "rotation mode", ...: the manual page's name of a place.
const char* key_place_name(KeyPlace place);

// "Keys of the command loop: r read a record, ...; with a run open, ..."
std::string key_help_sentence();
// "more keys: c takes records, s saves, ...; with a run: ...", for the strip
std::string key_help_brief();

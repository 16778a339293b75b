#pragma once
// What the command loop's keys do, in one table: --help and the manual page say it of every
// key, and the key h puts the keys that the on-screen help picture (the old program's, kept
// as it was) leaves out into the window's status strip.

#include <span>
#include <string>

struct KeyHelp {
  const char* keys;    // "c", "Page Up, Page Down, Home and End"
  const char* does;    // "read records continuously (...)", after the keys
  const char* brief;   // the strip's words, "c takes records"; null for a key the picture shows
  bool with_run;       // only with a run open
};

std::span<const KeyHelp> key_help();

// "Keys of the command loop: r read a record, ...; with a run open, ..."
std::string key_help_sentence();
// "more keys: c takes records, s saves, ...; with a run: ...", for the strip
std::string key_help_brief();

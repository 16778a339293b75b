// The manual page's table of the window's keys, made at build time from the program's own
// table of them (app/key_help.h), so that the page says what the program does.
//
//   key_table roff FILE   the table as tbl input, .TS to .TE, for the page's KEYS section
//   key_table words       each row as the page shows it: place, keys and words, by tabs

#include <cstdio>
#include <fstream>
#include <string>

#include "app/key_help.h"

namespace {

// Text as roff reads it back as itself: a backslash and a minus escaped, and a line that
// would start with a control character kept from being one.
std::string roff_text(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string words_of(const KeyHelp& key) {
  return std::string(key.with_run ? "with a run open: " : "") + key.manual;
}

// A cell of text blocks, which tbl wraps to the column.
std::string block(const std::string& text) {
  // Appended, not added to the literals, which GCC 12 takes for overlapping copies.
  std::string cell = "T{\n";
  cell += roff_text(text);
  cell += "\nT}";
  return cell;
}

std::string roff_table() {
  std::string out = ".TS\nlb lb lb\nlt ltw(16n) lx.\nWhere\tKey\tWhat it does\n_\n";
  const KeyHelp* before = nullptr;
  for (const KeyHelp& key : key_help()) {
    // A place is named at its first key; the rows after it carry it down.
    out += before != nullptr && before->place == key.place ? "\\^" : key_place_name(key.place);
    out += '\t';
    out += block(key.keys);
    out += '\t';
    out += block(words_of(key));
    out += '\n';
    before = &key;
  }
  return out + ".TE\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "words" && argc == 2) {
    for (const KeyHelp& key : key_help()) {
      std::printf("%s\t%s\t%s\n", key_place_name(key.place), key.keys, words_of(key).c_str());
    }
    return 0;
  }
  if (mode == "roff" && argc == 3) {
    std::ofstream out(argv[2], std::ios::binary);
    out << roff_table();
    out.close();
    if (!out) {
      std::fprintf(stderr, "key_table: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: key_table roff FILE | key_table words\n");
  return 2;
}

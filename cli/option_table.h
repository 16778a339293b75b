#pragma once
// The options of every program, one row each, and the rules that tie some of them
// together. The parser (cli/command_line.h) and --help (cli/usage.h) both read the rows.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "cli/options.h"

namespace cli {

// Sets an option's field from its value ("" for an option without one); false, with *why,
// when the value is not one the option takes. The parser puts "--name: " before *why.
using Take = bool (*)(std::string_view value, Options& options, std::string* why);

struct OptionRow {
  const char* name;   // the long option, without its "--"
  const char* value;  // what --help calls its value (FILE, DIR, N); null: it takes none
  unsigned programs;  // the programs that take it, a set of Program bits
  Take take;
  const char* help;  // what --help says of it, wrapped to fit
  char short_name = 0;
  bool repeatable = false;  // otherwise a second one is refused
};

// Every option, in the order --help lists them.
std::span<const OptionRow> option_rows();

// Whether the command line gave the option of this long name.
using Given = std::function<bool(std::string_view name)>;

// The rules between options, once all of them are read; false, with *error, for a line
// that breaks one. May settle fields that depend on others (the figure's format).
bool options_agree(Options& options, const Given& given, std::string* error);

}  // namespace cli

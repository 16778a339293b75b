#pragma once
// The options of all three programs, one row each, and the rules that tie some of them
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

// Whether the line asks for the render tool's tables of many records by its options alone
// (several records, or an option only those tables take); a folder or a run file named as
// the record asks for them too, which the caller finds out.
bool asks_for_tables(const Options& options);
// The rules of those tables: their outputs and their own options alone, and some records.
bool tables_agree(const Options& options, std::string* error);

}  // namespace cli

/*
 * Builds the texts of --help and --version as strings, leaving the printing to the caller. The
 * help joins three tables: the program's own text, the option rows shared with the parser, and the
 * exit statuses. Option and status rows are kept when their set of programs contains the program's
 * bit, while the program's text is found by equality. The option rows are gone through twice,
 * first to find the width of the left column and then to write them, so that all the help texts
 * start in the same column.
 */
#include "cli/usage.h"

#include <algorithm>

#include "app/key_help.h"
#include "cli/option_table.h"
#include "state/exit_status.h"

namespace cli {

namespace {

// What each exit status means, for the programs that can end with it.
struct StatusRow {
  int status;
  // A set of Program bits, so that one row can serve several programs: kCamviewHw | kCrated
  // appears in the help of both.
  unsigned programs;
  const char* meaning;
};

// Rows are printed in this order, neither sorted nor merged. A status may have several rows when
// its meaning differs between programs, but their sets must not overlap, or one program's help
// would list the status twice.
constexpr StatusRow kStatuses[] = {
    {kExitOk, kWindows, "after q"},
    {kExitOk, kServe, "after SIGINT or SIGTERM"},
    {kExitOk, kRender, "the keys ran out or q was pressed, and every output was written"},
    {kExitGraphicsError, kWindows, "the graphics screen could not be opened"},
    {kExitBadArguments, kAllPrograms,
     "a bad command line, a folder that is not one, or an input file or a run file refused "
     "(nothing ran)"},
    {kExitBadArguments, kServe,
     "a bad command line, a folder or a token file refused, or an address that cannot be "
     "listened on"},
    {kExitOutsideRecord, kAllPrograms,
     "an index outside a record (a fault of the program, never of its input)"},
    {kExitOk, kCrated, "stopped by SIGINT or SIGTERM"},
    {kExitBadArguments, kCrated,
     "a bad command line, a listening address beyond the loopback without TLS and a token, "
     "or a file of them refused (nothing ran)"},
    {kExitPortsRefused, kCamviewHw | kCrated, "the card's ports were refused"},
    {kExitPrivilegeKept, kCamviewHw | kCrated, "the privilege could not be given up"},
    {kExitCannotListen, kCrated, "the address could not be listened on"},
    {kExitOutputFailed, kRender,
     "an output could not be written (nothing was replaced), or a save of s, --keep-records "
     "or --run failed (each said why)"},
    {kExitReadoutGaveUp, kCamview,
     "with --crate, the crate's server could not be reached or refused control at start"},
    {kExitReadoutGaveUp, kRender,
     "a readout gave up (wrong limits, no trigger, no LAM or no answer from the crate; each "
     "said why), and every output was written, or with --crate the crate's server could not "
     "be reached or refused control at start; one that an <esc> abandoned does not count, "
     "and status 6 comes first"},
};

// What the program is, above its options, and what it says below them; what it takes
// beside its options, and what that is.
struct ProgramText {
  // One program, not a set: usage compares it with ==, so a combination such as kWindows would
  // match nothing.
  Program program;
  const char* about;
  // Null stands for the sentence about the keys, which usage fetches from key_help_sentence when
  // it writes the help.
  const char* notes;
  // Printed as it stands in the usage line, where brackets mark it optional. Null means the
  // program takes no argument, and argument_help is then not read.
  const char* argument = "[RECORD]";
  const char* argument_help =
      "a record file (.rec) shown at start instead of the test signal (-: standard input), or "
      "a run file (RUN.h5), whose last record (or --record K) is shown";
};

// The window programs' notes: what their keys do, from the table the window's h shows too.
constexpr const char* kWindowKeys = nullptr;

constexpr ProgramText kPrograms[] = {
    {kCrated,
     "Serves one CAMAC crate to camview and camview-render on other machines (their --crate "
     "HOST:PORT), over gRPC: the simulated crate, or with --card the real interface card of "
     "this machine. One client controls the crate at a time; one silent for 10 s loses it to "
     "the next that asks.",
     "Each readout is one call: the server runs its cycles and waits and sends the record back "
     "whole. Beyond the loopback the server speaks TLS only and asks every call for the token "
     "of --token-file; clients then give --crate-ca and the same --token-file. It runs until "
     "SIGINT or SIGTERM.",
     nullptr, nullptr},
    {kCamview,
     "Shows the transient recorder's record as a 3-D time-frequency chart, read from the "
     "simulated crate.",
     kWindowKeys},
    {kCamviewHw,
     "Shows the transient recorder's record as a 3-D time-frequency chart, read from the "
     "real interface card.",
     kWindowKeys},
    {kRender,
     "Runs camview headless on the simulated crate with scripted keys and writes the picture "
     "when the keys run out or the program quits. Given several records, a folder of them or "
     "a run file, with --bars-csv, --csv or --bars-h5, it writes instead the tables of every "
     "record, in the order they were read.",
     "An output FILE of - is standard output (for --report, with --report-format); the "
     "program's own messages then go to standard error. Outputs are written only when all "
     "of them can be: a failure leaves every file as it was. The keys count as typed before "
     "the readout starts: an <esc> anywhere after an r abandons that readout's wait. A wait "
     "with no <esc> left is shown on standard error; Ctrl+C ends it."},
    {kServe,
     "Serves the runs and records of FOLDER (or the one run RUN.h5), read only, to a browser: "
     "each run's newest record as camview-render draws it, followed live while it is written.",
     "Its pages, pictures, figures and tables are listed in the README. On any address but the "
     "loopback it asks for a token; on the loopback it answers only to a Host that names the "
     "loopback.",
     "RUN.h5|FOLDER", "the run or the folder of runs and records served"},
};

// Counted in bytes without the newline, so a character of several bytes in a help text would make
// its line break early.
constexpr size_t kWidth = 79;

// `text` in lines of at most kWidth characters, broken at spaces: the first line after
// `first` (padded to `indent` characters), the others after `indent` spaces.
std::string wrapped(const std::string& first, size_t indent, std::string_view text) {
  std::string out;
  // A `first` longer than the indent gets a line to itself. One exactly as long is followed by the
  // text with no space between, so callers that want a gap must put it in the indent.
  std::string line = first.size() <= indent ? first + std::string(indent - first.size(), ' ')
                                            : first + "\n" + std::string(indent, ' ');
  size_t column = indent;
  bool line_empty = true;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    // With no space left, find gives npos and substr takes the whole rest as the last word; `text`
    // then becomes empty, which ends the loop.
    const std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    // The 1 is the space before the word: at column 70 a word of 8 still fits (79), and one of 9
    // moves to the next line. A word too long for any line is not split but runs past the width,
    // and the line_empty test keeps it from leaving a blank line before it.
    if (!line_empty && column + 1 + word.size() > kWidth) {
      out += line + "\n";
      line = std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      line += ' ';
      ++column;
    }
    line += word;
    column += word.size();
    line_empty = false;
  }
  // The last line is still pending here, so the result ends with a newline even when `text` is
  // empty.
  return out + line + "\n";
}

// The left column of an option's row: a row named png with the value FILE and no short name gives
// "  --png FILE", 12 characters. usage both measures and prints this form, so the two cannot
// differ.
std::string option_form(const OptionRow& row) {
  std::string form = "  ";
  if (row.short_name != 0) form += std::string("-") + row.short_name + ", ";
  form += std::string("--") + row.name;
  if (row.value != nullptr) form += std::string(" ") + row.value;
  return form;
}

}  // namespace

std::string usage(Program program, const std::string& name) {
  // The result of find_if is used unchecked, which holds because each Program value has a row in
  // kPrograms; a new program needs its row there.
  const ProgramText& text =
      *std::find_if(std::begin(kPrograms), std::end(kPrograms),
                    [program](const ProgramText& entry) { return entry.program == program; });
  const std::string argument = text.argument != nullptr ? text.argument : "";
  // Appended rather than added to the literal, which GCC 12's Release build takes for an
  // overlapping copy.
  std::string record_form = "  ";
  // The brackets belong to the usage line only: "[RECORD]" is listed as "RECORD", while
  // "RUN.h5|FOLDER" is kept whole.
  record_form += argument.starts_with('[') ? argument.substr(1, argument.size() - 2) : argument;
  size_t column = record_form.size();
  // Only this program's options are measured, so a long option of another program does not widen
  // the column.
  for (const OptionRow& row : option_rows()) {
    if ((row.programs & program) != 0) column = std::max(column, option_form(row).size());
  }
  // Two spaces after the longest form. With a longest form of 24 characters the help texts start
  // after 26, and no option is long enough to be put on a line of its own by wrapped.
  column += 2;

  const bool shows_argument = text.argument != nullptr;
  std::string out = "Usage: " + name + " [OPTION]...";
  if (shows_argument) out.append(" ").append(text.argument);
  out += '\n';
  // wrapped already ends its last line, so the added newline makes the blank line before the list.
  out += wrapped("", 0, text.about) + "\n";
  if (shows_argument) out += wrapped(record_form, column, text.argument_help);
  for (const OptionRow& row : option_rows()) {
    if ((row.programs & program) != 0) out += wrapped(option_form(row), column, row.help);
  }
  out += '\n';
  out += wrapped("", 0, text.notes != nullptr ? text.notes : key_help_sentence());
  out += "\nExit status:\n";
  for (const StatusRow& row : kStatuses) {
    if ((row.programs & program) != 0) {
      std::string status("  ");
      status += std::to_string(row.status);
      // The indent of 5 holds two spaces, the status and a gap: a status of one digit is followed
      // by two spaces, one of two digits by one.
      out += wrapped(status, 5, row.meaning);
    }
  }
  return out;
}

std::string version(const std::string& name) {
  return name + " " + CAMVIEW_VERSION + "\n";
}

}  // namespace cli

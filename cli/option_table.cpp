/*
 * Holds the table of command-line options and the rules that bind them. Each row pairs an option's
 * names and programs with a function that checks the value's text and stores it in Options, or
 * returns false with a reason that does not name the option. The parser fetches the rows through
 * option_rows and calls these functions one by one as it meets the options. When all are stored it
 * calls options_agree once, which refuses combinations that make no sense and settles the figure's
 * format. A refused value may leave some fields changed, so the Options must then be dropped, as
 * the parser does.
 */
#include "cli/option_table.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>

#include "cli/key_script.h"
#include "cli/option_text.h"
#include "cli/request.h"
#include "files/shown_text.h"
#include "files/utf8_text.h"
#include "raster/png_writer.h"
#include "records/record_header.h"
#include "records/time_text.h"
#include "sim_crate/bench.h"

namespace cli {

namespace {

// True only when the whole text is one decimal number from low to high. Empty text, a leading
// space, a trailing unit as in "300s" and a number too large for int64_t are refused. On false,
// *value may or may not have been written, so callers must not use it.
bool parse_int(std::string_view text, int64_t low, int64_t high, int64_t* value) {
  if (text.starts_with('+')) return false;  // from_chars takes no sign but '-' anyway
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // The range is looked at last, once the conversion is known to have succeeded and to have used
  // up the text.
  return ec == std::errc{} && end == text.data() + text.size() && *value >= low && *value <= high;
}

// The field is a template argument, so each instance is a plain function of the same signature as
// the others and can stand in a constant table. The value is ignored, as these options take none.
template <bool Options::*field>
bool flag(std::string_view, Options& options, std::string*) {
  options.*field = true;
  return true;
}

// A file or folder: any name but an empty one, which is more likely a variable unset in a
// script than a name meant.
template <std::string Options::*field>
bool file(std::string_view value, Options& options, std::string* why) {
  if (value.empty()) {
    *why = kNoFileName;
    return false;
  }
  options.*field = value;
  return true;
}

// Only the name is checked here. Whether --save-dir and --keep-records name real folders is found
// out in session_of, just before the run.
template <std::string Options::*field>
bool folder(std::string_view value, Options& options, std::string* why) {
  if (value.empty()) {
    *why = "no folder name (an empty one)";
    return false;
  }
  options.*field = value;
  return true;
}

// The narrow range also makes the later cast from int64_t to int lossless; the other whole-number
// options rely on their limits in the same way.
bool request_time(std::string_view value, Options& options, std::string* why) {
  int64_t seconds = 0;
  if (!parse_int(value, 1, 300, &seconds)) {
    *why = "a whole number of seconds from 1 to 300";
    return false;
  }
  options.request_time_s = static_cast<int>(seconds);
  return true;
}

bool keys(std::string_view value, Options& options, std::string* why) {
  // On a malformed token parse_key_script writes the reason into why itself.
  auto bytes = parse_key_script(value, why);
  if (!bytes) return false;
  // These are decoded key bytes, not the script's text: "<up>" is stored as a 0 byte and then H.
  // The string can thus hold zero bytes and must be used by its size, not as a C string.
  options.keys = std::move(*bytes);
  return true;
}

// The limits are the PNG writer's own constants, in the test and in the message alike, so the two
// cannot drift apart.
bool scale(std::string_view value, Options& options, std::string* why) {
  int64_t number = 0;
  if (!parse_int(value, raster::kMinPngScale, raster::kMaxPngScale, &number)) {
    *why = std::string(value) + " is not a whole number from " +
           std::to_string(raster::kMinPngScale) + " to " + std::to_string(raster::kMaxPngScale);
    return false;
  }
  options.scale = static_cast<int>(number);
  return true;
}

// Stores only what was asked for. options_agree later compares it with the ending of --report's
// name, which may come before or after this option on the command line.
bool report_format(std::string_view value, Options& options, std::string* why) {
  if (value == "svg") {
    options.report_format = report::FigureFormat::kSvg;
  } else if (value == "pdf") {
    options.report_format = report::FigureFormat::kPdf;
  } else {
    *why = "no format " + std::string(value) + " (svg or pdf)";
    return false;
  }
  return true;
}

bool report_axis(std::string_view value, Options& options, std::string* why) {
  if (value == "seconds") {
    options.run_figure.time = report::RunTime::kSecondsFromStart;
  } else if (value == "utc") {
    options.run_figure.time = report::RunTime::kUtc;
  } else if (value == "record") {
    options.run_figure.time = report::RunTime::kRecordNumber;
  } else {
    *why = "no axis " + std::string(value) + " (seconds, utc or record)";
    return false;
  }
  // Notes that an option shaping the figure was given. The fields themselves cannot show it, since
  // asking for a default looks the same as not asking; options_agree uses the mark to refuse such
  // options without --report.
  options.run_figure_given = true;
  return true;
}

// Sets what stands for several records that share one column. With the 560 columns of the help
// text, a run of 1120 records puts two in each, and the column shows their mean, the larger of
// them or the later one.
bool report_columns(std::string_view value, Options& options, std::string* why) {
  if (value == "mean") {
    options.run_figure.reduction = report::Reduction::kMean;
  } else if (value == "largest") {
    options.run_figure.reduction = report::Reduction::kLargest;
  } else if (value == "last") {
    options.run_figure.reduction = report::Reduction::kLast;
  } else {
    *why = "no way " + std::string(value) + " to make a column (mean, largest or last)";
    return false;
  }
  options.run_figure_given = true;
  return true;
}

// Letters of the figure's panels, a to c, by commas, each once: a record's waveform,
// time-frequency map and 3-D chart, a run's heat maps and mean panel (its c is refused with
// the run, when the figure is known to be a run's).
bool figure_panels(std::string_view value, Options& options, std::string* why) {
  // Works on a copy for two reasons: the heading and height that other options may have set are
  // kept, and a bad list leaves the options' panels as they were.
  report::FigureParts parts = options.figure_parts;
  // The option names the panels to keep, so all three start switched off. A panel found on in the
  // loop below has then been named before.
  parts.waveform = parts.map = parts.chart = false;
  std::string_view rest = value;
  while (true) {
    const size_t comma = rest.find(',');
    // Without a comma, substr gets npos and takes all that is left. "a,c" gives "a", then "c".
    const std::string_view letter = rest.substr(0, comma);
    bool* panel = letter == "a" ? &parts.waveform : letter == "b" ? &parts.map
                  : letter == "c" ? &parts.chart : nullptr;
    // An empty piece matches no letter, so "a,,b", "a," and an empty value are refused along with
    // unknown letters. "a,a" is refused because its panel is already on.
    if (panel == nullptr || *panel) {
      *why = std::string(value) + " is not a list of panels a, b and c by commas, each once";
      return false;
    }
    *panel = true;
    // Left only after the last piece has been checked; testing for an empty rest instead would let
    // a trailing comma through.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  options.figure_parts = parts;
  // The same letters serve a run's figure, where a stands for the heat maps and b for the mean
  // amplitudes. That figure has no field for c.
  options.run_figure.maps = parts.waveform;
  options.run_figure.means = parts.map;
  options.figure_panels_given = true;
  options.run_figure_given = true;
  return true;
}

bool no_figure_title(std::string_view, Options& options, std::string*) {
  // Switched off for both kinds of figure, as it is not known here whether a record's or a run's
  // will be drawn.
  options.figure_parts.heading = false;
  options.run_figure.heading = false;
  options.run_figure_given = true;
  return true;
}

// A page's size in millimetres from `least` to `most`, as points; nothing, with *why saying
// what `what` (a width, a height) takes, for any other text.
std::optional<double> page_points(std::string_view value, const char* what, double least,
                                  double most, std::string* why) {
  double mm = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), mm);
  // The range test is written as a negated "within", because from_chars also reads "nan", for
  // which every comparison is false: two separate tests for too small and too large would let it
  // pass.
  if (ec != std::errc{} || end != value.data() + value.size() || !(mm >= least && mm <= most)) {
    *why = std::string(value) + " is not a " + what + " in millimetres from " +
           std::to_string(static_cast<int>(least)) + " to " + std::to_string(static_cast<int>(most));
    return std::nullopt;
  }
  // An inch is 25.4 mm and 72 points, so a width of 85 mm becomes about 240.9 points.
  return mm / 25.4 * 72;
}

bool figure_width(std::string_view value, Options& options, std::string* why) {
  const std::optional<double> points = page_points(value, "width", 60, 500, why);
  if (!points) return false;
  options.figure_width_pt = *points;
  // A record's figure and a run's figure get the same width, whichever comes to be drawn.
  options.run_figure.width_pt = options.figure_width_pt;
  options.run_figure_given = true;
  return true;
}

bool figure_height(std::string_view value, Options& options, std::string* why) {
  const std::optional<double> points = page_points(value, "height", 30, 240, why);
  if (!points) return false;
  // An upper bound and not a fixed height: 240 mm is about 680.3 points, 30 mm about 85.
  options.figure_parts.tallest_pt = *points;
  options.run_figure.tallest_pt = options.figure_parts.tallest_pt;
  options.run_figure_given = true;
  return true;
}

bool fault(std::string_view value, Options& options, std::string* why) {
  // Tried out on a set of faults that is then thrown away, only to learn whether the name is
  // known. The name itself is stored, and bench_options_of applies it to the real bench. The row
  // is repeatable, so names gather in the order given.
  sim::BenchFaults faults;
  if (!sim::add_fault(value, &faults)) {
    *why = "no fault " + std::string(value) + " (wrong-limits, no-trigger, no-lam or no-ready)";
    return false;
  }
  options.faults.emplace_back(value);
  return true;
}

bool sim_signal(std::string_view value, Options& options, std::string* why) {
  const auto shape = sim::signal_shape_named(value);
  if (!shape) {
    *why = "no signal " + std::string(value) + " (" + sim::signal_shape_names() + ")";
    return false;
  }
  // The shape is kept by value, not by name; sim_settings_of looks its name up again for the run's
  // description.
  options.sim_signal = *shape;
  return true;
}

bool sim_seed(std::string_view value, Options& options, std::string* why) {
  // Read as 64 bits so that the largest seed, 4294967295, fits and a larger number is refused and
  // not wrapped. 0 is a seed like the others, which is why an absent seed is an empty optional and
  // not a zero.
  int64_t number = 0;
  if (!parse_int(value, 0, UINT32_MAX, &number)) {
    *why = std::string(value) + " is not a whole number from 0 to " + std::to_string(UINT32_MAX);
    return false;
  }
  options.sim_seed = static_cast<uint32_t>(number);
  return true;
}

// Why `value` is not a time an option takes: the range and an example, the units, and for a
// bare number that its unit is missing (or came as an argument of its own).
std::string not_a_time(std::string_view value, const char* range_and_example) {
  std::string why = std::string(value) + " is not a time " + range_and_example + " (" +
                    std::string(records::kTimeUnits) + ")";
  // For "90" the hint reads 90s or "90 s" in quotes. The quotes matter: without them the shell
  // passes the unit as an argument of its own, and only the bare number arrives here.
  if (records::is_bare_number(value)) {
    why += ": a number needs its unit with it, as " + std::string(value) + "s or \"" +
           std::string(value) + " s\" in quotes";
  }
  return why;
}

// A time in whole milliseconds, or a bare number of them (as the option first took).
bool wait_limit(std::string_view value, Options& options, std::string* why) {
  int64_t number = 0;
  // A limit of 0 would end every wait before its first poll.
  if (!parse_int(value, 1, INT32_MAX, &number)) {
    // Tried only after a plain number has failed, so "500" means 500 ms, whereas "2s" stops
    // parse_int at the s and is read here as 2 seconds, stored as 2000.
    const std::optional<double> seconds = records::parse_time_s(value);
    // The lower test is negated so that NaN fails it too. The upper one comes before the rounding,
    // so neither llround nor the cast to int32_t below can overflow.
    if (!seconds || !(*seconds >= 1e-3) || *seconds * 1e3 > INT32_MAX) {
      *why = std::string(value) + " is not a number of milliseconds from 1 to " +
             std::to_string(INT32_MAX) + ", nor a time such as 500ms or \"2 s\" (" +
             std::string(records::kTimeUnits) + ")";
      return false;
    }
    number = static_cast<int64_t>(std::llround(*seconds * 1e3));
  }
  options.wait_limit_ms = static_cast<int32_t>(number);
  return true;
}

bool record_bound(std::string_view value, Options& options, std::string* why) {
  int64_t number = 0;
  if (!parse_int(value, 1, INT64_MAX, &number)) {
    *why = std::string(value) + " is not a whole number of records, 1 or more";
    return false;
  }
  options.record_bound = number;
  return true;
}

// A time such as 90s, "10 s", 10min, 1.5h or 250ms, from 1 ms to a year.
bool duration(std::string_view value, Options& options, std::string* why) {
  // A leap year, 31,622,400 s. In nanoseconds that is about 3.2e16, far below the 9.2e18 that
  // int64_t can hold.
  constexpr double kLongest_s = 366 * 24 * 3600.0;
  const std::optional<double> seconds = records::parse_time_s(value);
  if (!seconds || !(*seconds >= 1e-3) || *seconds > kLongest_s) {
    *why = not_a_time(value, "from 1 ms to a year such as 90s, \"10 s\", 10min or 1.5h");
    return false;
  }
  // Rounded, not cut off, since a decimal fraction of a second is seldom exact in binary. 1.5h is
  // 5400 s, stored as 5.4e12 ns.
  options.duration_ns = static_cast<int64_t>(std::llround(*seconds * 1e9));
  return true;
}

// Takes K or A:B. "5" sets first, last and run_record to 5; "3:7" sets the two ends only; "3:" and
// ":7" leave one end empty, and ":" leaves both empty, which is the whole run.
bool record_choice(std::string_view value, Options& options, std::string* why) {
  const size_t colon = value.find(':');
  // Set before the lambda below is called, because the lambda reads it to decide whether an empty
  // text is allowed.
  options.record_range = colon != std::string_view::npos;
  const auto end = [&](std::string_view text, std::optional<int64_t>* number) {
    int64_t parsed = 0;
    // An empty side of a range succeeds without setting its number, and the empty optional is what
    // marks that end as open. A value without a colon may not be empty.
    if (text.empty() && options.record_range) return true;
    if (!parse_int(text, 1, INT64_MAX, &parsed)) return false;
    *number = parsed;
    return true;
  };
  // Split at the first colon, so "1:2:3" leaves "2:3" as the second end, which parse_int refuses.
  // Without a colon substr takes the whole value.
  if (!end(value.substr(0, colon), &options.record_first) ||
      (options.record_range && !end(value.substr(colon + 1), &options.record_last))) {
    *why = std::string(value) + (options.record_range
                                     ? " is not a range of records A:B, counted from 1"
                                     : " is not a record number, 1 or more");
    return false;
  }
  if (!options.record_range) {
    options.record_last = options.record_first;
    // record_first is certain to be set here, as empty text without a colon has been refused. A
    // range leaves run_record alone, so session_of does not take it for a choice of one record.
    options.run_record = *options.record_first;
  }
  // Compared only when both ends are given. Equal ends such as 4:4 are allowed and mean a range of
  // one record.
  if (options.record_first && options.record_last && *options.record_first > *options.record_last) {
    *why = std::string(value) + ": the first record comes after the last";
    return false;
  }
  return true;
}

bool jobs(std::string_view value, Options& options, std::string* why) {
  int64_t number = 0;
  if (!parse_int(value, 1, 1024, &number)) {
    *why = std::string(value) + " is not a whole number of threads from 1 to 1024";
    return false;
  }
  options.jobs = static_cast<int>(number);
  return true;
}

// A note is one line of a record file's header and one attribute of a run: printable text
// on one line, short enough to read in a figure's subtitle.
bool note(std::string_view value, Options& options, std::string* why) {
  // The length is counted in bytes, not characters: in UTF-8 an accented letter such as é uses up
  // two.
  if (value.empty() || value.size() > records::kLongestNote) {
    *why = "a note is 1 to " + std::to_string(records::kLongestNote) + " bytes of text";
    return false;
  }
  if (!files::is_utf8(value)) {
    *why = "a note is UTF-8 text, and " + files::shown_text(value, true) + " is not";
    return false;
  }
  for (const char c : value) {
    // The cast is needed where char is signed. The first byte of é, 0xC3, would otherwise read as
    // -61, fall below 0x20 and be refused as a control character. Tabs and line breaks are refused
    // on purpose.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      *why = "a note is one line of text, without control characters";
      return false;
    }
  }
  options.note = value;
  return true;
}

// How long camview-crated keeps the crate for a controlling client that has gone silent.
bool let_go(std::string_view value, Options& options, std::string* why) {
  int64_t seconds = 0;
  // Whole seconds only: "10s" is refused, unlike the time options, which want a unit.
  if (!parse_int(value, 1, 3600, &seconds)) {
    *why = "a whole number of seconds from 1 to 3600";
    return false;
  }
  options.let_go_s = static_cast<int>(seconds);
  return true;
}

bool sample_interval(std::string_view value, Options& options, std::string* why) {
  // No range is tested here: parse_sample_interval decides what is accepted, and the limits in the
  // message below must be kept in step with it.
  const std::optional<double> seconds = records::parse_sample_interval(value);
  if (!seconds) {
    *why = not_a_time(value, "from 1 ps to 3600 s such as 1us or \"250 ns\"");
    return false;
  }
  options.sample_interval_s = *seconds;
  return true;
}

// HOST:PORT or [ADDR:]PORT: a port number 1 to 65535 (0 too where a server may take any), after
// a host or address when one is given. The address itself is for the resolver and the server
// to judge.
bool host_port(std::string_view value, bool host_needed, bool any_port, std::string* why) {
  // Searched from the end, because an IPv6 address has colons of its own: "[::1]:8583" gives the
  // host "[::1]" and the port "8583". A value without a colon is all port.
  const size_t colon = value.rfind(':');
  const std::string_view host = colon == std::string_view::npos ? "" : value.substr(0, colon);
  const std::string_view port = colon == std::string_view::npos ? value : value.substr(colon + 1);
  int64_t number = 0;
  // A colon with nothing before it, as in ":8583", is refused even where the host may be left out;
  // the bare port is written "8583".
  if ((host_needed && host.empty()) || (colon != std::string_view::npos && host.empty()) ||
      !parse_int(port, any_port ? 0 : 1, 65535, &number)) {
    *why = std::string(value) + (host_needed ? " is not HOST:PORT (a port 1 to 65535)"
                                             : " is not [ADDR:]PORT (a port 0 to 65535)");
    return false;
  }
  return true;
}

bool crate_server(std::string_view value, Options& options, std::string* why) {
  // A client needs a host to connect to and a definite port, so neither an empty host nor port 0
  // passes.
  if (!host_port(value, true, false, why)) return false;
  options.crate = value;
  return true;
}

bool listen_address(std::string_view value, Options& options, std::string* why) {
  // A server may leave out the address, and may ask for port 0 to be given a free one.
  if (!host_port(value, false, true, why)) return false;
  options.listen = value;
  return true;
}

// A new option is one row here and one field in Options (cli/options.h): its long name,
// what --help calls its value (null when it takes none), the programs that take it, the
// function that checks its value and sets the field (file, folder and flag serve most),
// and its line of --help. A rule between options goes in options_agree below.
constexpr OptionRow kRows[] = {
    {"keys", "STRING", kRender, keys,
     "key bytes: each character is one key, and < starts a token: <up> <down> <left> "
     "<right> <pgup> <pgdn> <home> <end> <f1>..<f10> <esc> <enter> <0xNN>, <lt> for a "
     "literal < (case-insensitive)"},
    {"keys-file", "FILE", kRender, file<&Options::keys_file>,
     "the key script from a file (- for standard input, at most 1 MiB; its line breaks, LF "
     "or CR LF, are not keys)"},
    {"png", "FILE", kRender, file<&Options::png>, "the screen as PNG"},
    {"scale", "N", kRender, scale, "PNG enlargement, nearest-neighbour (1 to 16, default 1)"},
    {"svg", "FILE", kRender, file<&Options::svg>, "the screen as SVG lines and text"},
    {"trace", "FILE", kRender, file<&Options::trace>, "every drawing call, one per line"},
    {"csv", "FILE", kRender, file<&Options::csv>,
     "the samples as CSV: index, code, volts (over many records, after each one's number and, "
     "for record files, with its file's name last)"},
    {"bars-csv", "FILE", kRender, file<&Options::bars_csv>,
     "the 64 bars as CSV: row, harmonic, first and last sample, amplitude in volts, height "
     "in pixels"},
    {"report", "FILE", kRender, file<&Options::report>,
     "the record as a figure for a report (over many records, the run's figure): FILE.svg "
     "or FILE.pdf, or any name with --report-format"},
    {"report-format", "svg|pdf", kRender, report_format,
     "the figure's format, whatever --report's name ends in (for --report -)"},
    {"report-axis", "seconds|utc|record", kRender, report_axis,
     "the run's figure along the seconds from its first record (the default), the time of "
     "day in UTC, or the records' numbers"},
    {"report-columns", "mean|largest|last", kRender, report_columns,
     "a run of more records than its figure has columns (560) gathers them, the same number "
     "in a row to each column: their mean (the default), the largest, or the last of them"},
    {"figure-width", "MM", kRender, figure_width,
     "the --report figure's page width in millimetres, 60 to 500 (a journal's column: 85, "
     "its page: 180), its text still 7 to 9 points; without it the figure's own width"},
    {"figure-height", "MM", kRender, figure_height,
     "the tallest the --report figure may be, in millimetres, 30 to 240 (the default): its "
     "panels lowered to keep within it; refused when even at their lowest they pass it"},
    {"figure-panels", "a,b,c", kRender, figure_panels,
     "the panels the --report figure holds, by their letters, e.g. a,b; without it all of "
     "them: a record's a: the waveform, b: the time-frequency map, c: the 3-D chart; a run's "
     "a: the heat maps, b: the mean amplitudes"},
    {"no-figure-title", nullptr, kRender, no_figure_title,
     "the --report figure without its title and subtitle, for a caption to carry them"},
    {"port-log", "FILE", kRender | kCrated, file<&Options::port_log>,
     "every port access of the crate interface, one per line; through a link (--crate, and "
     "camview-crated) every cycle of the crate instead"},
    {"bars-h5", "FILE", kRender, file<&Options::bars_h5>,
     "the bars of every record as HDF5: amplitude (records x 64, volts), record, read_at, "
     "and the bars' row, harmonic, first and last sample; for record files, file (each one's "
     "file name)"},
    {"jobs", "N", kRender, jobs,
     "the tables of many records on N threads (default: the CPUs the program may use, at most "
     "8)",
     'j'},
    {"skip-bad", nullptr, kRender, flag<&Options::skip_bad>,
     "a record that cannot be read is named and left out of the tables of many records; "
     "without it the run stops and writes nothing"},
    {"codes", "FILE", kRender | kCrated, file<&Options::codes>,
     "the 4096 codes the recorder holds (integers 0 to 65535)"},
    {"sim-signal", "NAME", kCamview | kRender | kCrated, sim_signal,
     "the simulated recorder's input: bursts (the default), drift, moving-burst or chirp"},
    {"sim-seed", "N", kCamview | kRender | kCrated, sim_seed,
     "seeds the simulated recorder's noise and where its signal's course begins, so that a "
     "run can be repeated (0 to 4294967295; without it camview-render takes 583, and camview "
     "draws a seed of its own at each start: the noise differs from run to run as it does "
     "from readout to readout)"},
    {"fault", "NAME", kRender | kCrated, fault, "wrong-limits, no-trigger, no-lam or no-ready (repeatable)",
     0, true},
    {"wait-limit", "MS", kRender, wait_limit,
     "time limit of each of the readout's waits, in milliseconds (1 or more), or a time such "
     "as 500ms or 2s"},
    {"crate", "HOST:PORT", kCrateClients, crate_server,
     "read the crate that camview-crated serves at HOST:PORT instead of the simulated crate "
     "beside the program"},
    {"crate-ca", "FILE", kCrateClients, file<&Options::crate_ca>,
     "talk to --crate over TLS, checking its certificate against the CA certificate in FILE "
     "(PEM)"},
    {"token-file", "FILE", kCrateClients | kCrated, file<&Options::token_file>,
     "the token, one line of 16 to 1024 printable bytes, that every call to the crate's server "
     "carries (camview-crated: asks of every call)"},
    {"listen", "[ADDR:]PORT", kCrated, listen_address,
     "where to serve the crate: PORT on the loopback (127.0.0.1), or on ADDR; beyond the "
     "loopback only with --tls-cert, --tls-key and --token-file (port 0: any free one)"},
    {"card", nullptr, kCrated, flag<&Options::card>,
     "serve the real interface card (its ports taken and the privilege given up before the "
     "server listens) instead of the simulated crate"},
    {"tls-cert", "FILE", kCrated, file<&Options::tls_cert>,
     "the server's certificate chain (PEM), for TLS"},
    {"tls-key", "FILE", kCrated, file<&Options::tls_key>, "the server's private key (PEM)"},
    {"let-go", "SECONDS", kCrated, let_go,
     "a client in control of the crate that has been silent this long, and is not reading it, "
     "loses it to the next client that asks (1 to 3600, default 10)"},
    {"save-dir", "DIR", kAllPrograms, folder<&Options::save_dir>,
     "where the key s saves the record and the picture (default: the working folder)"},
    {"keep-records", "DIR", kAllPrograms, folder<&Options::keep_dir>,
     "every completed readout saved at once as a record file in DIR"},
    {"records", "N", kAllPrograms, record_bound,
     "the key c (continuous acquisition) takes N records, then stops; a key stops it sooner "
     "in a window, and without a bound camview-render's c stops at the script's next key"},
    {"duration", "T", kAllPrograms, duration,
     "the key c stops once it has run for T (90s, \"10 s\", 10min, 1.5h; the record under way "
     "is completed first); a key stops it sooner in a window"},
    {"follow", nullptr, kWindows, flag<&Options::follow>,
     "show each new record of the run given as RUN.h5 as it is written (the key f does the "
     "same; a key that steps through the run stops it)"},
    {"run", "FILE.h5", kAllPrograms, file<&Options::run>,
     "every completed readout of r and c added to the run file FILE.h5 before it is drawn; "
     "a file that exists is refused unless --append"},
    {"append", nullptr, kAllPrograms, flag<&Options::append>,
     "add to the --run file that exists, when its source and sample interval match"},
    {"record", "K|A:B", kAllPrograms, record_choice,
     "the record K (from 1) of the run given as RECORD shown at start (default: the last); "
     "for camview-render's tables, the records A to B (A: and :B run to the run's ends; "
     "without --record the tables hold every record)"},
    {"sample-interval", "T", kAllPrograms, sample_interval,
     "the recorder's sample interval as set on its front panel (1us, \"250 ns\" ...; from 1ps "
     "to 3600s), kept with each record; the tables then give times in seconds and frequencies "
     "in Hz"},
    {"note", "TEXT", kAllPrograms, note,
     "a note on this session's readouts, kept in each record saved, in the run file begun "
     "and in the tables and figures made of them (one line, at most 200 bytes)"},
    {"listen", "[ADDR:]PORT", kServe, file<&Options::listen>,
     "where to listen (default 127.0.0.1:8583; port 0: any free one); ADDR a numeric IPv4 "
     "address or [IPv6]"},
    {"token-file", "FILE", kServe, file<&Options::token_file>,
     "every request must carry the token on FILE's first line (needed on any address but the "
     "loopback); a browser is handed it by opening http://ADDR:PORT/login#token=TOKEN"},
    {"request-time", "SECONDS", kServe, request_time,
     "a request's line and headers must arrive within this time, and an idle connection is "
     "closed after it (1 to 300, default 10)"},
    {"help", nullptr, kEveryProgram, flag<&Options::help>, "this text", 'h'},
    {"version", nullptr, kEveryProgram, flag<&Options::version>, "the version"},
};

}  // namespace

// The table has static storage, so the span and the strings in its rows stay valid for the whole
// program. The parser uses positions in it as option codes and counters, so it relies on each call
// giving the same rows in the same order.
std::span<const OptionRow> option_rows() {
  return kRows;
}

// Runs once, after all options are stored, so the order on the command line does not matter here.
// The checks stop at the first broken rule, and that one alone is reported. given tells whether an
// option was written out, for cases where its field cannot. The options are not const because the
// figure's format is filled in at the end.
bool options_agree(Options& options, const Given& given, std::string* error) {
  // A second record where no table of many is asked for is a stray argument.
  if (!options.more_records.empty() && !asks_for_a_table(options)) {
    *error = unexpected_argument(options.more_records.front());
    return false;
  }
  // scale is empty unless the option was given, so even --scale 1 is refused without a PNG to
  // apply it to.
  if (options.scale && options.png.empty()) {
    *error = "--scale enlarges the PNG, and there is no --png";
    return false;
  }
  // Asked through given and not through the fields, so that a --keys whose script came out empty
  // counts too.
  if (given("keys") && given("keys-file")) {
    *error = "--keys and --keys-file both give the key script: use one";
    return false;
  }
  for (const char* signal : {"sim-signal", "sim-seed"}) {
    if (given("codes") && given(signal)) {
      *error = std::string("--codes replaces the simulated recorder's signal, which --") + signal +
               " would set: use one";
      return false;
    }
  }
  // The first option given of the simulated crate beside the program, or null.
  const char* simulated = nullptr;
  // First in the order of this list, not of the command line: with --fault no-lam --codes FILE the
  // message names --codes. The result serves both --crate and --card below, which each exclude the
  // simulated crate.
  for (const char* name : {"sim-signal", "sim-seed", "codes", "fault"}) {
    if (simulated == nullptr && given(name)) simulated = name;
  }
  if (!options.crate.empty() && simulated != nullptr) {
    *error = std::string("--crate reads the crate served elsewhere, and --") + simulated +
             " sets the simulated crate here: use one";
    return false;
  }
  if (options.crate.empty() && given("crate-ca")) {
    *error = "--crate-ca checks the server of --crate, and there is no --crate";
    return false;
  }
  if (options.card && simulated != nullptr) {
    *error = std::string("--card serves the real card, and --") + simulated +
             " sets the simulated crate: use one";
    return false;
  }
  // True when exactly one of the two was given; both together or neither passes.
  if (given("tls-cert") != given("tls-key")) {
    *error = "--tls-cert and --tls-key go together";
    return false;
  }
  if (options.append && options.run.empty()) {
    *error = "--append adds to the --run file, and there is no --run";
    return false;
  }
  if (options.follow && options.record.empty()) {
    *error = "--follow follows a run, and there is no RUN.h5";
    return false;
  }
  // given is needed here because a range open at both ends sets neither record number.
  if (options.follow && given("record")) {
    *error = "--follow shows the run's newest record, and --record another: use one";
    return false;
  }
  if (given("record") && options.record.empty()) {
    *error = "--record picks a record of a run, and there is no RUN.h5";
    return false;
  }
  // One mark stands for all the options that shape the figure, so the message lists them together
  // and does not say which was used.
  if (options.run_figure_given && options.report.empty()) {
    *error =
        "--report-axis, --report-columns, --figure-width, --figure-height, --figure-panels and "
        "--no-figure-title shape the figure, and there is no --report";
    return false;
  }
  if (options.report_format && options.report.empty()) {
    *error = "--report-format gives the figure's format, and there is no --report";
    return false;
  }
  if (!options.report.empty()) {
    // Empty when the name's ending tells no format, as for "-".
    const auto by_name = report::figure_format_of(options.report);
    if (!options.report_format && !by_name) {
      *error = "--report: " + options.report +
               " does not end in .svg or .pdf (--report-format svg|pdf gives the format of "
               "any other name, - among them)";
      return false;
    }
    // Naming the same format twice is fine: fig.svg with --report-format svg passes, with pdf it
    // is refused.
    if (options.report_format && by_name && *by_name != *options.report_format) {
      *error = "--report " + options.report + " and --report-format name two formats";
      return false;
    }
    // After this, report_format is set whenever there is a --report, so code that draws the figure
    // need not look at the file's name again.
    if (!options.report_format) options.report_format = by_name;
  }
  return true;
}

}  // namespace cli

#include "headless/render_options.h"

#include <charconv>
#include <string_view>

#include "headless/key_script.h"
#include "report/figure.h"
#include "sim_crate/bench.h"

namespace headless {

const char* const render_usage =
    "Usage: camview-render [options]\n"
    "Runs camview headless on the simulated crate with scripted keys and writes the picture.\n"
    "\n"
    "  --keys STRING    key bytes: each character is one key, except the tokens <up> <down>\n"
    "                   <left> <right> <f1>..<f10> <esc> <enter> <0xNN> (case-insensitive)\n"
    "  --png FILE       the screen as PNG\n"
    "  --scale N        PNG enlargement, nearest-neighbour (1 to 16, default 1)\n"
    "  --svg FILE       the screen as SVG lines and text\n"
    "  --trace FILE     every drawing call, one per line\n"
    "  --csv FILE       the samples as CSV: index, code, volts\n"
    "  --bars-csv FILE  the 64 bars as CSV: row, harmonic, first and last sample,\n"
    "                   amplitude in volts, height in pixels\n"
    "  --report FILE    the chart as a figure for a report: FILE.svg or FILE.pdf\n"
    "  --port-log FILE  every port access of the crate interface, one per line\n"
    "  --codes FILE     the 4096 codes the recorder holds (integers 0 to 65535)\n"
    "  --fault NAME     wrong-limits, no-trigger, no-lam or no-ready (repeatable)\n"
    "  --wait-limit MS  time limit of the readout's waits, in milliseconds\n"
    "  --help           this text\n";

namespace {

bool parse_int(std::string_view text, int64_t low, int64_t high, int64_t* value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return ec == std::errc{} && end == text.data() + text.size() && *value >= low && *value <= high;
}

}  // namespace

std::optional<RenderOptions> parse_render_options(int argc, const char* const* argv,
                                                  std::string* error) {
  RenderOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help") {
      options.help = true;
      continue;
    }
    if (i + 1 >= argc) {
      *error = option.starts_with("--") ? std::string(option) + " needs a value"
                                        : "unexpected argument " + std::string(option);
      return std::nullopt;
    }
    const std::string_view value = argv[++i];
    int64_t number = 0;
    if (option == "--keys") {
      auto keys = parse_key_script(value, error);
      if (!keys) return std::nullopt;
      options.keys = *keys;
    } else if (option == "--png") {
      options.png = value;
    } else if (option == "--svg") {
      options.svg = value;
    } else if (option == "--trace") {
      options.trace = value;
    } else if (option == "--csv") {
      options.csv = value;
    } else if (option == "--bars-csv") {
      options.bars_csv = value;
    } else if (option == "--report") {
      if (!report::figure_format_of(std::string(value))) {
        *error = "--report takes a file name ending in .svg or .pdf, not " + std::string(value);
        return std::nullopt;
      }
      options.report = value;
    } else if (option == "--port-log") {
      options.port_log = value;
    } else if (option == "--codes") {
      options.codes = value;
    } else if (option == "--scale") {
      if (!parse_int(value, 1, 16, &number)) {
        *error = "--scale takes a whole number from 1 to 16, not " + std::string(value);
        return std::nullopt;
      }
      options.scale = static_cast<int>(number);
    } else if (option == "--wait-limit") {
      if (!parse_int(value, 0, INT32_MAX, &number)) {
        *error = "--wait-limit takes milliseconds (a whole number, 0 or more), not " +
                 std::string(value);
        return std::nullopt;
      }
      options.wait_limit_ms = static_cast<int32_t>(number);
    } else if (option == "--fault") {
      sim::BenchFaults faults;
      if (!sim::add_fault(value, &faults)) {
        *error = "unknown fault " + std::string(value) +
                 " (wrong-limits, no-trigger, no-lam or no-ready)";
        return std::nullopt;
      }
      options.faults.emplace_back(value);
    } else {
      *error = "unknown option " + std::string(option);
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace headless

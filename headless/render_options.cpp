#include "headless/render_options.h"

#include <charconv>
#include <string_view>

#include "headless/key_script.h"
#include "sim_crate/bench.h"

namespace headless {

const char* const render_usage =
    "Usage: camview-render [options] [RECORD]\n"
    "Runs camview headless on the simulated crate with scripted keys and writes the picture.\n"
    "\n"
    "  --keys STRING    key bytes: each character is one key, except the tokens <up> <down>\n"
    "                   <left> <right> <f1>..<f10> <esc> <enter> <0xNN> (case-insensitive)\n"
    "  --png FILE       the screen as PNG\n"
    "  --scale N        PNG enlargement, nearest-neighbour (1 to 16, default 1)\n"
    "  --svg FILE       the screen as SVG lines and text\n"
    "  --trace FILE     every drawing call, one per line\n"
    "  --csv FILE       the record and its 64 bars as CSV\n"
    "  --port-log FILE  every port access of the crate interface, one per line\n"
    "  --codes FILE     the 4096 codes the recorder holds (integers 0 to 65535)\n"
    "  --fault NAME     wrong-limits, no-trigger, no-lam or no-ready (repeatable)\n"
    "  --wait-limit MS  time limit of the readout's waits, in milliseconds\n"
    "  RECORD           a record file (.rec) shown at start instead of the test signal\n"
    "  --save-dir DIR   where the key s saves the record and the picture (default: .)\n"
    "  --keep-records DIR  every completed readout saved at once as a record file in DIR\n"
    "  --records N      the key c (continuous acquisition) takes N records, then stops;\n"
    "                   without it c stops at the next key of the script\n"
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
    if (!option.starts_with("-") && options.record.empty()) {
      options.record = option;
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
    } else if (option == "--save-dir") {
      options.save_dir = value;
    } else if (option == "--keep-records") {
      options.keep_dir = value;
    } else if (option == "--records") {
      if (!parse_int(value, 1, INT64_MAX, &number)) {
        *error = "--records takes a whole number, 1 or more, not " + std::string(value);
        return std::nullopt;
      }
      options.record_bound = number;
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

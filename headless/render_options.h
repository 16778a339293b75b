#pragma once
// The command line of camview-render.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace headless {

struct RenderOptions {
  std::string keys;  // key bytes, tokens already resolved
  std::string png, svg, trace, csv, port_log, codes;
  int scale = 1;
  std::vector<std::string> faults;
  std::optional<int32_t> wait_limit_ms;
  // Record files: one shown at start, where "s" saves, where every readout is kept, and
  // how many records continuous acquisition ("c") takes.
  std::string record, save_dir = ".", keep_dir;
  int64_t record_bound = 0;
  bool help = false;
};

// The options, or nothing with *error saying what is wrong.
std::optional<RenderOptions> parse_render_options(int argc, const char* const* argv,
                                                  std::string* error);

extern const char* const render_usage;

}  // namespace headless

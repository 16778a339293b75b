#pragma once
// What the command-line tools say about a refused argument, in one wording for all of
// them: the window programs and the render tool.

#include <getopt.h>

#include <string>
#include <string_view>

namespace cli {

// getopt_long's codes for long options start here, above any short option's character.
inline constexpr int kFirstLongCode = 256;

// Why getopt_long returned '?' for the argument `text` (argv[optind - 1]), with its optopt:
// an unknown short option, an unknown or ambiguous long one, or a value given to a long
// option that takes none. `long_options` ends with an entry of a null name.
std::string refused(int optopt, std::string_view text, const option* long_options);

// "--svg", "-h", but not "-" (standard output) or "-1".
bool looks_like_an_option(std::string_view value);

// "--png --svg": the value was most likely meant to be an option; "--png=--svg" says it is
// a value.
std::string option_like_value(std::string_view name, std::string_view value);

// A file named by an empty value ('' or --png=), more likely a variable unset in a script
// than a name meant.
inline constexpr const char* kNoFileName = "no file name (an empty one)";

// An argument after the one record file.
std::string unexpected_argument(std::string_view argument);

}  // namespace cli

/*
 * Words the refusals from what getopt_long left behind or from a name and its value; these
 * functions return the text or a yes or no, and print nothing.
 */
#include "cli/option_text.h"

#include <cctype>

namespace cli {

std::string refused(int optopt, std::string_view text, const option* long_options) {
  // For an unknown or ambiguous long option getopt_long leaves optopt 0, which goes on to the
  // search by name below.
  if (optopt > 0 && optopt < kFirstLongCode) {
    return "unknown option -" + std::string(1, static_cast<char>(optopt));
  }
  const std::string_view name = text.substr(0, text.find('='));
  int prefix_of = 0;
  for (const option* entry = long_options; entry->name != nullptr; ++entry) {
    const std::string full = std::string("--") + entry->name;
    if (full == name) return full + " takes no value";
    // A bare "--" would be a prefix of every entry, hence the size test. With entries svg and
    // save, "--s=1" is cut to "--s", counts 2 and is ambiguous.
    if (name.size() > 2 && full.starts_with(name)) ++prefix_of;
  }
  return (prefix_of > 1 ? "ambiguous option " : "unknown option ") + std::string(name);
}

bool looks_like_an_option(std::string_view value) {
  return value.starts_with("--") || (value.size() > 1 && value[0] == '-' &&
                                     std::isalpha(static_cast<unsigned char>(value[1])));
}

std::string option_like_value(std::string_view name, std::string_view value) {
  const std::string n(name), v(value);
  return n + " needs a value, not the option-like " + v + " (write " + n + "=" + v +
         " if that is meant)";
}

std::string unexpected_argument(std::string_view argument) {
  return "unexpected argument " + std::string(argument) + " (one record file at most)";
}

}  // namespace cli

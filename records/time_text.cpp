#include "records/time_text.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace records {

std::optional<double> parse_time_s(std::string_view text) {
  // The longer of two units ending alike first: "ms" before "s", "min" before its "n".
  constexpr struct {
    std::string_view unit, exponent;
    double factor;
  } kUnits[] = {{"ps", "e-12", 1},   {"ns", "e-9", 1},   {"us", "e-6", 1},
                {"\xC2\xB5s", "e-6", 1}, {"ms", "e-3", 1}, {"min", "", 60},
                {"s", "", 1},        {"h", "", 3600}};
  for (const auto& unit : kUnits) {
    if (!text.ends_with(unit.unit)) continue;
    std::string_view number = text.substr(0, text.size() - unit.unit.size());
    if (number.ends_with(' ')) number.remove_suffix(1);
    // Digits with at most one point, and an exponent only where no unit prefix is given.
    const auto first_bad = number.find_first_not_of("0123456789.eE-+");
    if (number.empty() || first_bad != std::string_view::npos ||
        !(number[0] >= '0' && number[0] <= '9')) {
      return std::nullopt;
    }
    const std::string exact = std::string(number) + std::string(unit.exponent);
    double seconds = 0;
    const auto [end, status] = std::from_chars(exact.data(), exact.data() + exact.size(), seconds);
    if (end != exact.data() + exact.size() || status != std::errc{}) return std::nullopt;
    seconds *= unit.factor;
    if (!(seconds > 0) || !std::isfinite(seconds)) return std::nullopt;
    return seconds;
  }
  return std::nullopt;
}

bool is_bare_number(std::string_view text) {
  double value = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && end == text.data() + text.size() && status == std::errc{};
}

}  // namespace records

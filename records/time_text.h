#pragma once
// A time as a user writes it, one reading for every option that takes one and for a record
// file's sample interval: a decimal number, at most one space, and its unit.

#include <optional>
#include <string_view>

namespace records {

// The units a time is written in, as a message names them.
inline constexpr std::string_view kTimeUnits = "ps, ns, us or \xC2\xB5s, ms, s, min or h";

// The time in seconds: "250ns", "250 ns", "1.5 us", "250\xC2\xB5s", "2.5e-07 s", "10min",
// "1.5h" (an exponent only before a unit without a prefix). From ps to s the number is taken
// exactly as written and rounded once to the nearest double; minutes and hours are that many
// seconds times 60 or 3600. None when the text is no such time, or not a finite positive one.
std::optional<double> parse_time_s(std::string_view text);

// True when `text` is a bare number, such as a time given without its unit (or with its
// unit as an argument of its own): a message can then say so.
bool is_bare_number(std::string_view text);

}  // namespace records

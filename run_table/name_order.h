#pragma once
// The order of files that nothing else orders: their names, as a person reads them.

#include <string_view>

namespace run_table {

// "a-2" before "a-10": runs of digits compare by their value; other bytes as unsigned, so
// that UTF-8 names sort by their characters' code points.
bool natural_less(std::string_view a, std::string_view b);

}  // namespace run_table

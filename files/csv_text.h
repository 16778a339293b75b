#pragma once
// A text as one cell of a CSV table, read back by pandas, numpy and spreadsheets as the
// same text: quoted, its quotes doubled, where it holds a comma, a quote or a line break; as
// UTF-8 (a byte that is not, as U+FFFD); and never a formula: a cell a spreadsheet would
// compute (one that begins with =, +, -, @, a tab or a carriage return) begins with a ' as
// spreadsheets themselves write a text that looks like one.

#include <string>
#include <string_view>

namespace files {

std::string csv_cell(std::string_view text);

}  // namespace files

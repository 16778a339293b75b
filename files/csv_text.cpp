/*
 * Makes the text UTF-8, then marks a would-be formula, then quotes, each step working on the last
 * one's result.
 */
#include "files/csv_text.h"

#include "files/utf8_text.h"

namespace files {

std::string csv_cell(std::string_view text) {
  std::string cell = utf8_text(text);
  if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos) {
    cell.insert(cell.begin(), '\'');
  }
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string out = "\"";
  // The cell a"b leaves as "a""b".
  for (const char c : cell) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

}  // namespace files

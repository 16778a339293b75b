// Apart from the pages it names: the command line of every program asks it, and a program
// that draws no figure (the window) then links none of cairo.

#include <cctype>

#include "report/figure_choice.h"

namespace report {

std::optional<FigureFormat> figure_format_of(const std::string& path) {
  std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : std::string();
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == ".svg") return FigureFormat::kSvg;
  if (ending == ".pdf") return FigureFormat::kPdf;
  return std::nullopt;
}

}  // namespace report

#include "report/tables_csv.h"

#include <initializer_list>

#include "state/state.h"
#include "chart/bars.h"
#include "report/number_text.h"
#include "report/record_facts.h"

namespace report {

namespace {

void append_row(std::string& out, std::initializer_list<std::string> cells) {
  bool first = true;
  for (const std::string& cell : cells) {
    if (!first) out += ',';
    out += cell;
    first = false;
  }
  out += '\n';
}

}  // namespace

std::string samples_csv() {
  std::string out = "index,code,volts\n";
  out += csv_header("samples");
  const bool codes = has_codes(record_info.source);
  for (int16_t i = 0; i < N_max; ++i) {
    append_row(
        out, {std::to_string(i), codes ? std::to_string(datas[i]) : std::string(), shortest(U[i])});
  }
  return out;
}

std::string bars_csv() {
  std::string out = "row,harmonic,first_sample,last_sample,amplitude,height\n";
  out += csv_header("bars");
  out += "# bar scale: " + shortest(E_masshtab) + "\n";
  out += "# harmonic: cycles per record; 0 is the full-record bar, twice the mean\n";
  out += "# amplitude: volts; height: pixels at the bar scale\n";
  for_each_bar([&out](const ChartBar& bar) {
    append_row(out, {std::to_string(bar.row), std::to_string(bar.k), std::to_string(bar.N1),
                     std::to_string(bar.N2 - 1), shortest(bar.volts), std::to_string(bar.hight)});
  });
  return out;
}

}  // namespace report

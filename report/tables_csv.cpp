#include "report/tables_csv.h"

#include <initializer_list>

#include "state/state.h"
#include "chart/bars.h"
#include "report/number_text.h"
#include "report/record_facts.h"

namespace report {

std::string sample_cells(int16_t index, const uint16_t* code, float volts) {
  std::string out = std::to_string(index);
  out += ',';
  if (code != nullptr) out += std::to_string(*code);
  out += ',';
  out += shortest(volts);
  return out;
}

std::string bar_cells(const ChartBar& bar, double amplitude) {
  std::string out = std::to_string(bar.row);
  for (const int cell : {int{bar.k}, int{bar.N1}, bar.N2 - 1}) {
    out += ',';
    out += std::to_string(cell);
  }
  out += ',';
  out += shortest(amplitude);
  return out;
}

std::string samples_csv() {
  std::string out = "index,code,volts\n";
  out += csv_header("samples");
  const bool codes = has_codes(record_info.source);
  for (int16_t i = 0; i < N_max; ++i) {
    out += sample_cells(i, codes ? &datas[i] : nullptr, U[i]);
    out += '\n';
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
    out += bar_cells(bar, bar.volts);
    out += ',';
    out += std::to_string(bar.hight);
    out += '\n';
  });
  return out;
}

}  // namespace report

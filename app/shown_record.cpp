/*
 * Copies codes and description between the state and a record; volts are not carried but converted
 * anew from the codes.
 */
#include "app/shown_record.h"

#include "acquire/read_data.h"
#include "app/program_state.h"
#include "records/record_header.h"
#include "state/state.h"

namespace records {

std::optional<Record> shown_record(const State& s) {
  if (!has_codes(s.record_info.source)) return std::nullopt;
  Record record;
  record.codes.reserve(N_max);
  for (int16_t i = 0; i < N_max; ++i) record.codes.push_back(s.datas[i]);
  record.info = s.record_info;
  return record;
}

void show_record(State& s, const Record& record) {
  // The record must hold at least N_max codes; they go in before the conversion, which is given
  // only the state.
  for (int16_t i = 0; i < N_max; ++i) s.datas[i] = record.codes[static_cast<size_t>(i)];
  convert_to_volts(s);
  s.record_info = record.info;
}

}  // namespace records

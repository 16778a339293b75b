/*
 * Copies one record of N_max codes and its description between the global readout state and a
 * self-contained Record, in either direction.
 */
#include "app/shown_record.h"

#include "acquire/read_data.h"
#include "state/state.h"
#include "records/record_header.h"

namespace records {

std::optional<Record> shown_record() {
  if (!has_codes(record_info.source)) return std::nullopt;
  Record record;
  record.codes.reserve(N_max);
  for (int16_t i = 0; i < N_max; ++i) record.codes.push_back(datas[i]);
  record.info = record_info;
  return record;
}

void show_record(const Record& record) {
  // The index is unchecked, so the record must hold at least N_max codes.
  for (int16_t i = 0; i < N_max; ++i) datas[i] = record.codes[static_cast<size_t>(i)];
  convert_to_volts();
  record_info = record.info;
}

}  // namespace records

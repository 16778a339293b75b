#pragma once
// How large the tables of a run will be, worked out before any is written, and whether the
// file systems they go to have room for them: a table of tens of thousands of records runs
// to gigabytes, and one that would fill its disk is refused before it begins.

#include <cstdint>
#include <string>
#include <vector>

#include "files/output_file.h"

namespace run_table {

// A table's size: the first record's rows as they will be written, for every record, each
// row widened by the digits later record numbers add, and the head.
uint64_t table_bytes(uint64_t head, uint64_t first_rows, uint64_t rows_per_record,
                     uint64_t records, int64_t first_number, int64_t last_number);
// The bars' HDF5 file: 64 amplitudes, a number, a time and an interval a record, and for
// record files a name of about `file_name` bytes (0: none).
uint64_t bars_h5_bytes(uint64_t records, uint64_t file_name = 0);

// "9.7 GB", "120 MB", "35 kB", "512 bytes": decimal units, three figures at most.
std::string size_text(uint64_t bytes);

struct PlannedTable {
  const files::ByteSink* file;  // null: not asked for
  uint64_t bytes;
};
// Empty when every table fits the space left on its file system (tables on one file system
// counted together; standard output counted nowhere); else why not, naming the file, the
// size and the room.
std::string room_for(const std::vector<PlannedTable>& tables);

}  // namespace run_table

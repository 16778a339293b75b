/*
 * Estimates table sizes by arithmetic, then compares them with the free space the system reports.
 * Callers work out each table's bytes first and pass them to room_for, which adds them up per file
 * system and returns the first refusal as a message worded with size_text.
 */
#include "run_table/table_size.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace run_table {

namespace {

int digits(int64_t number) {
  int n = 1;
  for (int64_t rest = number < 0 ? -number : number; rest >= 10; rest /= 10) ++n;
  return n;
}

}  // namespace

uint64_t table_bytes(uint64_t head, uint64_t first_rows, uint64_t rows_per_record,
                     uint64_t records, int64_t first_number, int64_t last_number) {
  // Every record is charged for the widest number, so the estimate errs high: from record 1 to
  // record 1000, `wider` is 3, and 64 rows a record add 192 bytes to each.
  const int wider = std::max(0, digits(last_number) - digits(first_number));
  return head + records * (first_rows + rows_per_record * static_cast<uint64_t>(wider));
}

uint64_t bars_h5_bytes(uint64_t records, uint64_t file_name) {
  constexpr uint64_t kPerRecord = 64 * 8 + 3 * 8;
  constexpr uint64_t kLayout = 64 * 1024;  // the bars' columns, the library's own records
  // A variable-length string is its bytes in a heap, with the heap's header of it, and the
  // dataset's reference to it.
  constexpr uint64_t kPerString = 16 + 16;
  // 536 bytes a record without names; a 20-byte name makes it 588.
  return kLayout + records * (kPerRecord + (file_name > 0 ? file_name + kPerString : 0));
}

std::string size_text(uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  static constexpr const char* kUnits[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes) / 1000;
  int unit = 0;
  // The limit is 999.5 because "%.0f" would round anything from there up to 1000: 999,500 bytes
  // gives "1.0 MB", not "1000 kB".
  while (value >= 999.5 && unit < 5) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 9.95 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
  return text;
}

std::string room_for(const std::vector<PlannedTable>& tables) {
  struct FileSystem {
    uint64_t free = 0, needed = 0;
    std::string names;
  };
  std::map<unsigned long, FileSystem> systems;
  for (const PlannedTable& table : tables) {
    // A sink without a temporary path has no folder to ask about.
    if (table.file == nullptr || table.file->temporary_path().empty()) continue;
    struct statvfs status {};
    const std::string folder =
        std::filesystem::path(table.file->temporary_path()).parent_path().string();
    // A bare file name has an empty parent, which means the current folder.
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &status) != 0) {
      return "cannot see the room left for " + table.file->path() + ": " + std::strerror(errno);
    }
    FileSystem& system = systems[status.f_fsid];
    system.free = static_cast<uint64_t>(status.f_bavail) * status.f_frsize;
    system.needed += table.bytes;
    system.names += (system.names.empty() ? "" : " and ") + table.file->path();
  }
  for (const auto& [id, system] : systems) {
    if (system.needed > system.free) {
      return "cannot write " + system.names + ": the tables need about " +
             size_text(system.needed) + ", and their file system has " + size_text(system.free) +
             " free";
    }
  }
  return "";
}

}  // namespace run_table

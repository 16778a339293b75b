/*
 * Keeps a run's session notes as a table of fixed-size rows in an HDF5 dataset, and finds from
 * them the note that applies to a record. make_sessions creates the table with row 0 and
 * add_session appends to it, both through write_row, while read_sessions turns the rows back into
 * a list. That list begins at record 0 and never falls, which the binary search in note_of depends
 * on; notes_between starts from note_of's answer. Nothing is held here between calls: the caller
 * owns the list.
 */
#include "runs/run_sessions.h"

#include <algorithm>
#include <cstring>

#include "records/record_header.h"
#include "runs/h5_handle.h"
#include "runs/run_layout.h"

namespace runs {

namespace {

// A row as it is stored: the first record and the note, NUL-padded to the longest a note is.
struct Row {
  std::int64_t first_record;
  char note[records::kLongestNote];
};
// More sessions than a run is ever added to in: a table beyond is no run's.
constexpr hsize_t kMostSessions = 1 << 16;
constexpr hsize_t kSessionsChunk = 16;

// Describes Row to the library for creating, writing and reading alike, so its offsets and sizes
// must follow the struct. H5Tinsert copies the text type, which can therefore close on return.
H5Handle row_type() {
  H5Handle text(H5Tcopy(H5T_C_S1), H5Tclose);
  H5Tset_size(text.get(), sizeof(Row::note));
  H5Tset_strpad(text.get(), H5T_STR_NULLPAD);
  H5Tset_cset(text.get(), H5T_CSET_UTF8);
  H5Handle row(H5Tcreate(H5T_COMPOUND, sizeof(Row)), H5Tclose);
  H5Tinsert(row.get(), kSessionFirstRecord, HOFFSET(Row, first_record), H5T_STD_I64LE);
  H5Tinsert(row.get(), kSessionNote, HOFFSET(Row, note), text.get());
  return row;
}

Row row_of(const Session& session) {
  // The empty braces zero the whole note, so the bytes after a shorter text are its NUL padding; a
  // longer one is cut to the field.
  Row row{session.first_record, {}};
  std::memcpy(row.note, session.note.data(), std::min(session.note.size(), sizeof row.note));
  return row;
}

bool write_row(hid_t dataset, hsize_t at, const Session& session) {
  const hsize_t rows = at + 1, one = 1;
  // The table grows before its dataspace is fetched: a space taken earlier would keep the old
  // extent, and row `at` would lie outside it.
  if (H5Dset_extent(dataset, &rows) < 0) return false;
  const H5Handle space(H5Dget_space(dataset), H5Sclose);
  const H5Handle cell(H5Screate_simple(1, &one, nullptr), H5Sclose);
  const H5Handle type = row_type();
  const Row row = row_of(session);
  return H5Sselect_hyperslab(space.get(), H5S_SELECT_SET, &at, nullptr, &one, nullptr) >= 0 &&
         H5Dwrite(dataset, type.get(), cell.get(), space.get(), H5P_DEFAULT, &row) >= 0;
}

}  // namespace

bool make_sessions(hid_t file, const Session& first) {
  // It starts with no rows and no upper limit; HDF5 lets a dataset grow like this only when it is
  // chunked.
  const hsize_t none = 0, unlimited = H5S_UNLIMITED;
  const H5Handle space(H5Screate_simple(1, &none, &unlimited), H5Sclose);
  const H5Handle layout(H5Pcreate(H5P_DATASET_CREATE), H5Pclose);
  H5Pset_chunk(layout.get(), 1, &kSessionsChunk);
  const H5Handle type = row_type();
  const H5Handle dataset(H5Dcreate2(file, kSessions, type.get(), space.get(), H5P_DEFAULT,
                                    layout.get(), H5P_DEFAULT),
                         H5Dclose);
  return dataset && write_row(dataset.get(), 0, first);
}

bool add_session(hid_t file, const Session& session) {
  const H5Handle dataset(H5Dopen2(file, kSessions, H5P_DEFAULT), H5Dclose);
  if (!dataset) return false;
  const H5Handle space(H5Dget_space(dataset.get()), H5Sclose);
  hsize_t rows = 0;
  // The call returns the rank, and the current row count is the new row's index.
  return H5Sget_simple_extent_dims(space.get(), &rows, nullptr) == 1 &&
         write_row(dataset.get(), rows, session);
}

std::string read_sessions(hid_t file, std::vector<Session>* sessions, bool refresh) {
  sessions->clear();
  const H5Handle dataset(H5Dopen2(file, kSessions, H5P_DEFAULT), H5Dclose);
  if (!dataset || (refresh && H5Drefresh(dataset.get()) < 0)) {
    return std::string("its \"") + kSessions + "\" cannot be read";
  }
  const H5Handle space(H5Dget_space(dataset.get()), H5Sclose);
  hsize_t rows = 0;
  // The rank is checked first because the dimensions call writes one value per dimension, and
  // `rows` has room for one. The row limit also bounds the allocation below.
  if (H5Sget_simple_extent_ndims(space.get()) != 1 ||
      H5Sget_simple_extent_dims(space.get(), &rows, nullptr) != 1 || rows > kMostSessions) {
    return std::string("its \"") + kSessions + "\" are not one row a session, at most " +
           std::to_string(kMostSessions);
  }
  // Read as this program's rows, whatever the writer's: the library converts the fields by
  // name, and a table without them is refused.
  std::vector<Row> stored(rows);
  const H5Handle type = row_type();
  if (rows > 0 && H5Dread(dataset.get(), type.get(), H5S_ALL, H5S_ALL, H5P_DEFAULT,
                          stored.data()) < 0) {
    return std::string("its \"") + kSessions + "\" are not rows of \"" + kSessionFirstRecord +
           "\" and \"" + kSessionNote + "\"";
  }
  for (std::size_t i = 0; i < stored.size(); ++i) {
    const Row& row = stored[i];
    // Equal first records pass, as when a session added nothing: 0, 5, 5 is accepted, 0, 5, 3
    // refused.
    const bool rising = i == 0 ? row.first_record == 0
                               : row.first_record >= sessions->back().first_record;
    if (!rising) {
      sessions->clear();
      return std::string("its \"") + kSessions + "\" do not begin at record 0 and rise";
    }
    // A note that fills its field has no NUL, so the search stops at the field's size.
    const char* end = static_cast<const char*>(std::memchr(row.note, '\0', sizeof row.note));
    sessions->push_back({row.first_record,
                         std::string(row.note, end ? std::size_t(end - row.note) : sizeof row.note)});
  }
  return "";
}

const std::string& note_of(const std::vector<Session>& sessions, std::int64_t k,
                           const std::string& run_note) {
  // Finds the first session starting after k; the one before it holds k. With starts 0, 5, 5,
  // record 4 gets the first note and record 5 the last.
  const auto after = std::upper_bound(
      sessions.begin(), sessions.end(), k,
      [](std::int64_t record, const Session& s) { return record < s.first_record; });
  // The result refers into `sessions` or to `run_note`, and lasts no longer than they do
  // unchanged.
  return after == sessions.begin() ? run_note : std::prev(after)->note;
}

std::vector<Session> notes_between(const std::vector<Session>& sessions, std::int64_t first,
                                   std::int64_t end, const std::string& run_note) {
  std::vector<Session> changes;
  if (first >= end) return changes;
  changes.push_back({first, note_of(sessions, first, run_note)});
  for (const Session& session : sessions) {
    // A session starting exactly at `first` is already covered by note_of. With notes a at 0, b at
    // 10 and b at 20, records 5 to 29 give a at 5 and b at 10.
    if (session.first_record > first && session.first_record < end &&
        session.note != changes.back().note) {
      changes.push_back(session);
    }
  }
  return changes;
}

}  // namespace runs

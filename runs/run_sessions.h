#pragma once
// The sessions that added to a run, each with the note it was given: a run begun by one
// program and appended to by others keeps every session's note beside the records it took
// (the dataset `sessions`, run_layout.h). A run made before there was such a dataset has its
// one note in the attribute `note`, which every record then carries. Private to runs/.

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <vector>

namespace runs {

struct Session {
  std::int64_t first_record = 0;  // from 0
  std::string note;               // may be empty
};

// Makes the sessions dataset with its first row; false when the library could not.
bool make_sessions(hid_t file, const Session& first);
// Adds a session's row to a run that has the dataset (also in the single-writer mode).
bool add_session(hid_t file, const Session& session);
// Reads the sessions of a run that has the dataset into *sessions: empty, or why they are
// no run's (not one row a session, first records not rising from 0, a note that is not one).
// With `refresh`, the dataset is refreshed from the file before it is read: only where no
// other handle in the program holds it (the library shares one object among them).
std::string read_sessions(hid_t file, std::vector<Session>* sessions, bool refresh = false);

// The note of record k, from the sessions (rising first records), or `run_note` when there
// are none.
const std::string& note_of(const std::vector<Session>& sessions, std::int64_t k,
                           const std::string& run_note);
// Where the notes of records first to end - 1 change: record first's note, then each
// session's among them whose note is another than the one before.
std::vector<Session> notes_between(const std::vector<Session>& sessions, std::int64_t first,
                                   std::int64_t end, const std::string& run_note);

}  // namespace runs

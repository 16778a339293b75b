#pragma once
// What a command line asks for, decided once, from its options and one look at the record
// it names: a picture (the program run over one record, or none) or the render tool's tables
// of many records. Every program goes by this one value.

#include <optional>
#include <string>

#include "cli/options.h"

namespace cli {

// What the record named on the line is, from one look at it. A name that cannot be looked at
// is taken for a record file, whose reading then says why it cannot be read.
enum class Input { kNone, kStandardInput, kFolder, kRunFile, kRecordFile };
Input look_at_input(const std::string& record);

enum class Work { kPicture, kTables };

// Whether a table of many records (--bars-csv, --csv, --bars-h5) or their figure (--report)
// is asked for: the one list of them.
bool asks_for_a_table(const Options& options);

struct Request {
  Work work = Work::kPicture;
  Input input = Input::kNone;
};

// The tables are asked for by an option only they take (several records, --bars-h5, --jobs,
// --skip-bad, a range of records), by a folder named as the record, or by a run file with
// tables or a figure but no picture asked of it and no one record picked. Nothing, with
// *error, when the tables' own rules are broken (a command-line refusal, status 2).
std::optional<Request> request_of(Program program, const Options& options, std::string* error);

}  // namespace cli

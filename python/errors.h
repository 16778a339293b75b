#pragma once
// The program's refusals as Python exceptions, in the words the command line uses: OSError
// (with the system's errno, so FileNotFoundError and the like) when a file the call names
// cannot be read, ValueError when what it holds is refused.

#include <pybind11/pybind11.h>

#include <string>

namespace camview_python {

// Raised by the functions below; pybind11 turns it into the Python exception it names.
[[noreturn]] void raise_os_error(int errno_value, const std::string& message,
                                 const std::string& file);
[[noreturn]] void raise_value_error(const std::string& message);

// A message of the program's as Python's text: a byte that is not UTF-8 (from a file's
// name, or a text another program wrote) as \xNN.
pybind11::str message_text(const std::string& message);
// A file's name as os.fsdecode gives it: its undecodable bytes escaped, so that
// os.fsencode gives them back.
pybind11::str file_name_text(const std::string& name);

// OSError with the errno of the system call that failed on `file`, or ValueError where none
// did (0: the file was read, and what it holds refused).
[[noreturn]] void raise_failure(const std::string& message, int system_error,
                                const std::string& file);
// For a record file, whose reader keeps no errno: OSError when `path` cannot be read by this
// process (it is missing, say), else ValueError.
[[noreturn]] void raise_refused(const std::string& message, const std::string& path);

}  // namespace camview_python

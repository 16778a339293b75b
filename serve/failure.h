#pragma once
// What a request gets back when something is wrong: the status its kind of failure is
// answered with, decided where the failure is found, and the reason.

#include <string>

namespace serve {

struct Failure {
  int status = 0;  // 0: none; 400 a bad request, 404 nothing of that name or number, 422 a
                   // file that cannot be read as what it is named, 500 this server's own
  std::string reason;
  bool no_record_yet = false;  // the run is there, and empty
  explicit operator bool() const { return status != 0; }
};

}  // namespace serve

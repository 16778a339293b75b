#include "app/session.h"

namespace {

SessionOptions current;

}  // namespace

void set_session(const SessionOptions& options) {
  current = options;
}

const SessionOptions& session() {
  return current;
}

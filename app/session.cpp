/*
 * Keeps the options and failed-save count in file-local globals.
 */
#include "app/session.h"

namespace {

SessionOptions current;
int saves_failed = 0;

}  // namespace

void set_session(const SessionOptions& options) {
  // References session() returned earlier see the new values.
  current = options;
  saves_failed = 0;
}

const SessionOptions& session() {
  return current;
}

void note_failed_save() {
  ++saves_failed;
}

int failed_saves() {
  return saves_failed;
}

#include "app/session.h"

#include "state/state.h"

namespace {

SessionOptions current;
int saves_failed = 0;

}  // namespace

void set_session(const SessionOptions& options) {
  current = options;
  readout_sample_interval_s = options.sample_interval_s;
  readout_note = options.note;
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

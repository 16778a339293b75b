#include "app/record_commands.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "acquire/read_data.h"
#include "app/save.h"
#include "app/session.h"
#include "app/shown_record.h"
#include "chart/redraw.h"
#include "screen/graphics.h"

namespace {

void say(const std::string& line) {
  console_line(line.c_str());
}

std::string records_counted(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " record" : " records");
}

// Takes the key that stops the run, the whole of an extended key, so that it acts no
// further.
void take_stopping_key() {
  if (getch() == 0 && kbhit()) getch();
}

}  // namespace

bool keep_readout(bool announce) {
  const std::string& folder = session().keep_dir;
  if (folder.empty()) return true;
  const std::optional<records::Record> record = records::shown_record();
  if (!record) return true;
  std::string path;
  const std::string error = records::keep_record(folder, *record, &path);
  if (!error.empty()) {
    say("The record was not kept: " + error);
    note_failed_save();
    return false;
  }
  if (announce) say("Kept " + path);
  return true;
}

void save_shown_command() {
  if (session().save_dir.empty()) {
    say("Nothing saved: no folder to save in");
    return;
  }
  const records::SaveResult result =
      records::save_shown(session().save_dir, std::chrono::system_clock::now());
  if (!result.complete) note_failed_save();
  say(result.message);
}

void continuous_acquisition() {
  const std::int64_t bound = session().record_bound;
  std::int64_t count = 0;
  for (;;) {
    // A readout that gives up has said why; the picture shows what it left.
    if (read_data() == 0) {
      redraw();
      break;
    }
    ++count;
    const bool kept = keep_readout(false);
    redraw();
    if (!kept || take_escape()) break;
    if (bound > 0) {
      // A scripted run ends by itself: there is nobody to tell how to stop it.
      if (count >= bound) break;
      continue;
    }
    if (kbhit()) {
      take_stopping_key();
      break;
    }
    wait_notice(
        ("Continuous acquisition: " + records_counted(count) + " - a key stops it, Esc at once")
            .c_str());
  }
  wait_notice("");
  say("Continuous acquisition stopped after " + records_counted(count));
}

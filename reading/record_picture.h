#pragma once
// The picture camview-render draws of one record: the record shown at start, as
// `camview-render RECORD --keys KEYS --png` opens it, then the keys. The whole program runs on
// a headless screen over a state value of the call's own, beside a simulated bench of its own,
// so pictures drawn on many threads at once share nothing and need no lock.

#include <memory>
#include <string>
#include <string_view>

#include "raster/framebuffer.h"
#include "records/record_file.h"
#include "state/state.h"

struct ProgramState;

namespace reading {

// Draws into `s`, put back as at start-up first: afterwards its picture (screen_picture) and
// its record and view as the keys left them (for a figure of the same view) are the
// drawing's. False, with *error saying why, when the keys cannot be taken (a key script as
// --keys takes it) or the drawing failed.
bool record_picture(const records::Record& record, std::string_view keys, ProgramState& s,
                    std::string* error);

// A drawing in a state of its own, which it keeps: the picture, and the record and view the
// keys left (what a figure of the same view is made of).
class RecordPicture {
 public:
  RecordPicture();
  ~RecordPicture();
  RecordPicture(const RecordPicture&) = delete;
  RecordPicture& operator=(const RecordPicture&) = delete;

  // As record_picture above.
  bool draw(const records::Record& record, std::string_view keys, std::string* error);
  const raster::Framebuffer& picture() const;
  const State& state() const;

 private:
  std::unique_ptr<ProgramState> s_;  // too large for a thread's stack
};

// The same, of which the picture alone is kept.
bool record_picture(const records::Record& record, std::string_view keys,
                    raster::Framebuffer* picture, std::string* error);

}  // namespace reading

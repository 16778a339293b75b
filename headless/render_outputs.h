#pragma once
// The files camview-render writes: the trace as the program draws, the rest from the screen
// as it stands at the end.

#include <optional>
#include <string>

#include "files/output_file.h"
#include "headless/display_list.h"
#include "headless/drawing_trace.h"
#include "headless/render_options.h"

namespace headless {

// What the outputs need recorded while the program runs, and nothing they do not: the
// trace, written to its file call by call, and the vector picture for the SVG.
class RenderRecording {
 public:
  // Starts recording what the options ask for; false with *error when the trace's file
  // cannot be made.
  bool start(const RenderOptions& options, std::string* error);

  // The vector picture, when the SVG was asked for.
  const DisplayList* drawn() const { return drawn_ ? &drawn_->items() : nullptr; }
  // Puts the trace in place, complete; false with *error when any of it failed.
  bool finish_trace(std::string* error);

 private:
  files::OutputFile trace_file_;
  // The trace wraps the vector picture, so it goes first when the run ends.
  std::optional<DisplayListRecorder> drawn_;
  std::optional<DrawingTrace> trace_;
};

// Writes every output the options ask for; false with *error naming the file that failed.
bool write_outputs(const RenderOptions& options, RenderRecording& recording, std::string* error);

}  // namespace headless

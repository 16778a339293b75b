#pragma once
// The files camview-render writes. Every output is opened, as a temporary file beside its
// target, before the run starts, so that one that cannot be made stops the run before it
// begins; the port log fills as the run goes, the others from the screen once it has
// ended; and only when every one of them is complete do they all take their names. A
// failure leaves every target as it was.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "files/output_file.h"
#include "headless/display_list.h"
#include "headless/drawing_trace.h"
#include "screen/screen_state.h"

namespace headless {

// Which of the options' strings names an output.
using OutputPath = std::string cli::Options::*;

// The message for two outputs that name one file, or an output and a file the run reads or
// adds to; empty when none do.
std::string clashing_outputs(const cli::Options& options);

// True when an output goes to standard output (and the program's messages must not).
bool writes_to_stdout(const cli::Options& options);

class RenderOutputs {
 public:
  RenderOutputs() = default;
  RenderOutputs(const RenderOutputs&) = delete;
  RenderOutputs& operator=(const RenderOutputs&) = delete;
  // Removes what was not committed.
  ~RenderOutputs();

  // Opens every output the options ask for (the options must outlive this), starts the
  // recorders of the drawing that they need (the trace, written to its file call by call;
  // the vector picture for the SVG); false with *error ("cannot write FILE: why") at the first
  // that cannot be made. Their temporary files are among those a signal that ends the
  // program removes (files/temporaries.h). The recorders and the outputs made from the
  // finished run are those of the drawing on `s`; without one (the tables of a run) there
  // are none.
  bool open(const cli::Options& options, std::string* error, ScreenState* s = nullptr);
  // The open file of one output (for those written as the run goes), or null.
  files::OutputFile* file(OutputPath output) const;
  // Fills the outputs that are written from the finished run (the picture as it stands) and
  // commits them all; false with *error saying which failed and why, and then none has
  // replaced its target, save when only a folder's sync after the renames failed.
  bool finish(std::string* error);
  // The same for outputs that were all written as the run went (the tables of a run).
  bool finish_as_written(std::string* error);

 private:
  const cli::Options* options_ = nullptr;
  const ScreenState* state_ = nullptr;
  std::vector<std::unique_ptr<files::OutputFile>> files_;  // one per known output, or null
  // The trace wraps the vector picture, and both go before the files.
  std::optional<DisplayListRecorder> drawn_;
  std::optional<DrawingTrace> trace_;
  void stop_recording();
  bool complete(bool fill, std::string* error);
};

}  // namespace headless

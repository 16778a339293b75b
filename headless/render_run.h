#pragma once
// camview-render over many records: the tables of every record, in place of a picture.

#include "headless/render_options.h"

namespace headless {

// Writes the tables the options ask for and returns the exit status.
int render_run(const RenderOptions& options);

}  // namespace headless

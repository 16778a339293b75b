#pragma once
// The files camview-render writes from the screen as it stands.

#include <string>

#include "headless/headless_screen.h"
#include "headless/render_options.h"

namespace headless {

// Writes every output the options ask for; false with *error naming the file that failed.
bool write_outputs(const RenderOptions& options, const HeadlessScreen& screen, std::string* error);

}  // namespace headless

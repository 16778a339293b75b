#pragma once
// The picture camview-render draws of one record: the record shown at start, as
// `camview-render RECORD --keys KEYS --png` opens it, then the keys. The whole program runs on
// a headless screen over its global state, so one call at a time (callers serialise); that
// state stays as the drawing left it until the next call, for a figure of the same view.

#include <string>
#include <string_view>

#include "raster/framebuffer.h"
#include "records/record_file.h"

namespace headless {

// False, with *error saying why, when the keys cannot be taken (a key script as --keys takes it).
bool record_picture(const records::Record& record, std::string_view keys,
                    raster::Framebuffer* picture, std::string* error);

}  // namespace headless

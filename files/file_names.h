#pragma once
// How a file's name tells its kind: by its extension, in capitals or not, as a user names a
// file on any system ("RUN3.H5" is a run as "run3.h5" is).

#include <string_view>

namespace files {

// Whether the last part of `path` (after its last '/') ends in `extension` (".h5") in any
// mix of ASCII capitals and small letters, with a name before it: ".h5" alone is a hidden
// file's name, not a name with an extension.
bool has_extension(std::string_view path, std::string_view extension);

}  // namespace files

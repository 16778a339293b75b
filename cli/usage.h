#pragma once
// What --help and --version say, made from the option table and the exit statuses.

#include <string>

#include "cli/options.h"

namespace cli {

// --help of `program`, which calls itself `name`: what it does, its options, and the exit
// statuses it can end with.
std::string usage(Program program, const std::string& name);
std::string version(const std::string& name);

}  // namespace cli

#!/usr/bin/env bash
# Builds camview and starts it on the simulated crate.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMVIEW_TESTS=OFF >/dev/null
cmake --build build --target camview -j"$(nproc)"
exec build/sdl_window/camview

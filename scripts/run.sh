#!/usr/bin/env bash
# Builds camview and starts it on the simulated crate.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
# A new build folder leaves the tests out (their packages may be missing); one that
# scripts/test.sh made keeps them.
options=()
[[ -f build/CMakeCache.txt ]] || options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMVIEW_TESTS=OFF)
cmake -S . -B build "${options[@]}" >/dev/null
cmake --build build --target camview -j"$(nproc)"
exec build/sdl_window/camview

#!/usr/bin/env bash
# Builds camview, the render tool and the Python module, and starts camview on the simulated
# crate, in the folder it was started from: "s" saves there, and a RECORD argument is found
# from there.
# Usage: scripts/run.sh [camview's options and RECORD]   (CAMVIEW_BUILD_DIR picks another
# build folder than build/ beside this script's folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${CAMVIEW_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" run
# A new build folder leaves the tests out (their packages may be missing); one that
# scripts/test.sh made keeps its choices, and the build brings its configuration up to date.
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCAMVIEW_TESTS=OFF >/dev/null
fi
# camview, and what the README's next steps use: the render tool and the Python module
# (PYTHONPATH=build/python), where this build folder makes it.
targets=(camview camview-render)
if cmake --build "$build" --target help | grep -x '\.\.\. camview_python_module' >/dev/null; then
  targets+=(camview_python_module)
fi
cmake --build "$build" --target "${targets[@]}" -j"$(nproc)"
exec "$build/sdl_window/camview" "$@"

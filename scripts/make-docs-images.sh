#!/usr/bin/env bash
# Regenerates the README's pictures with camview-render on the simulated crate:
#   docs/start-up.png  the picture camview starts with
#   docs/readout.png   the picture after "r", a readout of the simulated recorder
# camview-render's simulated noise is the same on every run, so the files only change when
# the program's drawing does.
# Usage: scripts/make-docs-images.sh   (CAMVIEW_BUILD_DIR picks another build folder than build/)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh run
build=${CAMVIEW_BUILD_DIR:-build}
jobs=$(nproc)
(( jobs > 4 )) && jobs=4

# A new build folder needs no test libraries; an existing one keeps the choices made for it.
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
[[ -f $build/CMakeCache.txt ]] || options+=(-DCAMVIEW_TESTS=OFF)
cmake -S . -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" --target camview-render -j"$jobs"

render=$build/headless/camview-render
mkdir -p docs
"$render" --scale 1 --png docs/start-up.png
"$render" --scale 1 --keys r --png docs/readout.png
echo "Wrote docs/start-up.png and docs/readout.png"
